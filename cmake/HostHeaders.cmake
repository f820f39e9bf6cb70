# SPDX-License-Identifier: GPL-3.0-or-later
# A header-only library of the host's for a cross build: an include directory
# that holds FOLDER of the host's /usr/include and nothing else of it, where
# glibc's headers would shadow mingw's.
#
#   homofon_host_headers(TARGET ALIAS FOLDER PROBE)
#
# PROBE is a header under FOLDER that must be there (CLI/CLI.hpp).
function(homofon_host_headers target alias folder probe)
  find_path(host_include_dir ${probe} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH
            NO_CACHE REQUIRED)
  set(staged ${CMAKE_CURRENT_BINARY_DIR}/include)
  file(MAKE_DIRECTORY ${staged})
  file(CREATE_LINK ${host_include_dir}/${folder} ${staged}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${staged})
  add_library(${alias} ALIAS ${target})
endfunction()
