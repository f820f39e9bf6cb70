# SPDX-License-Identifier: GPL-3.0-or-later
# Where an installation keeps its key. The programs read it beside their real
# file, as data, so lib/homofon/ holds the two libraries' names; but a key is
# what the administrator changes, so the files themselves live among the
# system's configuration files: /etc/homofon/ when the prefix is /usr (the
# Debian package, which marks them as configuration files, so that dpkg keeps
# a changed key over upgrades and reinstalls, and asks when the package's own
# default key changed too), PREFIX/etc/homofon/ otherwise. lib/homofon/ links
# to them: keygen and build write where the links lead and keep the links.
#
# A plain `cmake --install` keeps a key that is already there, and moves one
# that an earlier layout left in lib/homofon/ (perhaps one's own) to its
# place, rather than replace it with the default one.
#
#   homofon_install_key(LIBRARY...)      the default key's built libraries

function(homofon_install_key)
  set(names "")
  foreach(library ${ARGN})
    get_filename_component(name ${library} NAME)
    list(APPEND names ${name})
  endforeach()
  install(CODE "
    set(libraries \"${ARGN}\")
    set(names \"${names}\")
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    # As GNUInstallDirs reads the prefix: /usr keeps its configuration in /etc.
    if(IS_ABSOLUTE \"${CMAKE_INSTALL_SYSCONFDIR}\")
      set(etc \"${CMAKE_INSTALL_SYSCONFDIR}/homofon\")
    elseif(prefix STREQUAL \"/usr\")
      set(etc \"/${CMAKE_INSTALL_SYSCONFDIR}/homofon\")
    else()
      set(etc \"\${prefix}/${CMAKE_INSTALL_SYSCONFDIR}/homofon\")
    endif()
    set(lib \"\${prefix}/${HOMOFON_INSTALL_LIBDIR}\")
    set(staged_etc \"\$ENV{DESTDIR}\${etc}\")
    set(staged_lib \"\$ENV{DESTDIR}\${lib}\")
    file(MAKE_DIRECTORY \"\${staged_etc}\" \"\${staged_lib}\")

    # A key of an earlier layout, a file in lib/homofon/, moves to its place;
    # beside a key that is there already, it is kept under another name.
    foreach(name IN LISTS names)
      if(EXISTS \"\${staged_lib}/\${name}\" AND NOT IS_SYMLINK \"\${staged_lib}/\${name}\")
        set(moved \"\${staged_etc}/\${name}\")
        if(EXISTS \"\${moved}\" OR IS_SYMLINK \"\${moved}\")
          set(moved \"\${moved}.from-lib\")
        endif()
        message(STATUS \"Moving: \${staged_lib}/\${name} to \${moved} (the key it holds stays)\")
        file(RENAME \"\${staged_lib}/\${name}\" \"\${moved}\")
      endif()
    endforeach()
    # A key is a pair: either is there, and the pair is left as it is.
    set(kept FALSE)
    foreach(name IN LISTS names)
      if(EXISTS \"\${staged_etc}/\${name}\" OR IS_SYMLINK \"\${staged_etc}/\${name}\")
        set(kept TRUE)
      endif()
    endforeach()
    if(kept)
      message(STATUS \"Keeping: the key in \${staged_etc}\")
    else()
      # file(INSTALL) puts DESTDIR before the destination itself.
      file(INSTALL \${libraries} DESTINATION \"\${etc}\"
           PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()

    # Debian's rule for links: relative within one top-level directory,
    # absolute from one into another (/usr/lib/homofon to /etc/homofon).
    string(REGEX MATCH \"^/[^/]*\" lib_top \"\${lib}\")
    string(REGEX MATCH \"^/[^/]*\" etc_top \"\${etc}\")
    foreach(name IN LISTS names)
      if(lib_top STREQUAL etc_top)
        file(RELATIVE_PATH target \"\${lib}\" \"\${etc}/\${name}\")
      else()
        set(target \"\${etc}/\${name}\")
      endif()
      file(REMOVE \"\${staged_lib}/\${name}\")
      file(CREATE_LINK \"\${target}\" \"\${staged_lib}/\${name}\" SYMBOLIC)
      message(STATUS \"Installing: \${staged_lib}/\${name} -> \${target}\")
    endforeach()
  ")
endfunction()
