# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cmake --build --preset default --target package` makes
# homofon_<version>_<arch>.deb from the install rules. Its version is the
# project's; its dependencies are read from the binaries by dpkg-shlibdeps.

find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

# The project has no address of its own; Debian requires one in the
# Maintainer field, so it names the reserved top-level domain that no mail
# reaches (.invalid).
set(HOMOFON_MAINTAINER "Homofon developers <homofon@homofon.invalid>")
# When this version was released, as the changelog writes it; the metainfo
# takes the day from it.
set(HOMOFON_RELEASE_DATE "Tue, 15 Dec 2026 12:00:00 +0000")
if(NOT HOMOFON_RELEASE_DATE MATCHES "^[A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "HOMOFON_RELEASE_DATE is not in the changelog's form: ${HOMOFON_RELEASE_DATE}")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
if(month EQUAL -1)
  message(FATAL_ERROR "HOMOFON_RELEASE_DATE names no month: ${HOMOFON_RELEASE_DATE}")
endif()
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month 0${month})
endif()
set(HOMOFON_RELEASE_DAY ${CMAKE_MATCH_3}-${month}-${CMAKE_MATCH_1})

set(HOMOFON_CLI_SUMMARY "homophonic substitution cipher on files and pipes, and keys of one's own")

set(packaging_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(packaging_source ${CMAKE_CURRENT_LIST_DIR})

# Manual pages, compressed as Debian wants them. homofon-cli's page is made
# from its own --help-all and --version, so the two cannot disagree; the
# window's has a short source of its own.
add_custom_command(
  OUTPUT ${packaging_dir}/homofon-cli.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_dir}
  COMMAND ${HELP2MAN} --no-info --help-option=--help-all --section=1
          --name=${HOMOFON_CLI_SUMMARY} --include=${packaging_source}/homofon-cli.h2m
          --output=${packaging_dir}/homofon-cli.1 $<TARGET_FILE:homofon-cli>
  COMMAND ${GZIP} -9nf ${packaging_dir}/homofon-cli.1
  DEPENDS homofon-cli ${packaging_source}/homofon-cli.h2m
  COMMENT "Making homofon-cli's manual page from its --help-all"
  VERBATIM)
add_custom_command(
  OUTPUT ${packaging_dir}/homofon.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_dir}
  COMMAND ${GZIP} -9nc ${packaging_source}/homofon.1 > ${packaging_dir}/homofon.1.gz
  DEPENDS ${packaging_source}/homofon.1
  VERBATIM)

configure_file(${packaging_source}/changelog.in ${packaging_dir}/changelog @ONLY)
add_custom_command(
  OUTPUT ${packaging_dir}/changelog.gz
  COMMAND ${GZIP} -9nc ${packaging_dir}/changelog > ${packaging_dir}/changelog.gz
  DEPENDS ${packaging_dir}/changelog
  VERBATIM)
configure_file(${packaging_source}/homofon.metainfo.xml.in
  ${packaging_dir}/org.homofon.Homofon.metainfo.xml @ONLY)

add_custom_target(package_files ALL
  DEPENDS ${packaging_dir}/homofon-cli.1.gz ${packaging_dir}/homofon.1.gz
          ${packaging_dir}/changelog.gz)

install(FILES ${packaging_dir}/homofon.1.gz ${packaging_dir}/homofon-cli.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${packaging_dir}/org.homofon.Homofon.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${packaging_source}/copyright ${packaging_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/homofon)
install(FILES ${packaging_source}/homofon.lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME homofon)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME homofon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${HOMOFON_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# dpkg-deb names packages name_version_architecture.deb.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "homophonic substitution cipher for text, with a window and a command line")
# The long description; CPack writes it into the control file as it stands,
# so it holds no double quotes.
file(READ ${packaging_source}/description CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging_source}/description)
string(STRIP "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}" CPACK_DEBIAN_PACKAGE_DESCRIPTION)
# The key is the administrator's to change: its libraries are configuration
# files in /etc/homofon (dist/key_install.cmake), which dpkg keeps when they
# were changed, over upgrades and reinstalls alike, and asks about when the
# package's own changed too. The preinst moves a key that the earlier layout
# kept in /usr/lib/homofon there.
set(conffiles "")
foreach(library AlfabetDLL.dll ListaKodowDL.dll)
  string(APPEND conffiles "/${CMAKE_INSTALL_SYSCONFDIR}/homofon/${library}\n")
endforeach()
file(WRITE ${packaging_dir}/conffiles "${conffiles}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging_dir}/conffiles ${packaging_source}/preinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Directories the package makes are world-readable, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
