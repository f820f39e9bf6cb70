# SPDX-License-Identifier: GPL-3.0-or-later
# Who may include which header is held by the build, not by a search: no
# target is given the project's root as an include directory. Instead each
# target names the headers it offers, and only those are put (as symbolic
# links, under their paths from the root) into a directory of the target's
# own in the build tree, which becomes its include directory. A header that a
# target does not offer cannot be included by anything that links it: the
# compiler does not find it. Headers private to a folder live in its
# internal/ and are included by a path relative to the file that includes
# them ("internal/line_buffer.h").
#
#   homofon_headers(TARGET PUBLIC|PRIVATE|INTERFACE header...)
#   homofon_headers(TARGET PUBLIC|PRIVATE|INTERFACE ALL)
#
# Headers are named from the current source directory; ALL offers every .h
# in it and below it, but for internal/ folders.
function(homofon_headers target scope)
  set(directory ${CMAKE_BINARY_DIR}/headers/${target})
  # Made afresh at every configure, so that a header no longer offered (or
  # moved to internal/) stops being reachable in an existing build too.
  file(REMOVE_RECURSE ${directory})
  set(headers ${ARGN})
  if(headers STREQUAL "ALL")
    file(GLOB_RECURSE headers LIST_DIRECTORIES false RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    list(FILTER headers EXCLUDE REGEX "(^|/)internal/")
  endif()
  foreach(header IN LISTS headers)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "homofon_headers(${target}): no header ${source}")
    endif()
    file(RELATIVE_PATH from_root ${PROJECT_SOURCE_DIR} ${source})
    get_filename_component(parent ${directory}/${from_root} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${directory}/${from_root} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${directory})
endfunction()
