# SPDX-License-Identifier: GPL-3.0-or-later
# What a build for Windows from this machine needs besides the compiler: the
# test framework and the command-line parser built from Debian's sources with
# the cross compiler, and wine to run what it builds (the key tool during the
# build, the test programs under CTest).
include(FetchContent)

# GoogleTest from the sources Debian ships in the googletest package: no
# download, and find_package(GTest) is answered by this build of it.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
FetchContent_Declare(GTest SOURCE_DIR /usr/src/googletest OVERRIDE_FIND_PACKAGE)

# CLI11 is header-only; its Debian config would put the host's /usr/include on
# the include path, where glibc's headers shadow mingw's. cmake/cli11 offers
# the same target with only CLI11's own headers.
FetchContent_Declare(CLI11 SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/cli11 OVERRIDE_FIND_PACKAGE)

# tl::expected, header-only too, the same way (cmake/expected).
FetchContent_Declare(tl-expected SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/expected OVERRIDE_FIND_PACKAGE)

FetchContent_MakeAvailable(GTest CLI11 tl-expected)

if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(HOMOFON_WINE NAMES wine64 wine PATHS /usr/lib/wine REQUIRED)
  get_filename_component(wine_dir ${HOMOFON_WINE} DIRECTORY)
  find_program(HOMOFON_WINESERVER NAMES wineserver64 wineserver HINTS ${wine_dir} PATHS /usr/lib/wine REQUIRED)
  find_program(HOMOFON_FLOCK NAMES flock REQUIRED)
  # The prefix belongs to this build: nothing lands in the user's home.
  set(HOMOFON_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                 GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-server.in ${CMAKE_BINARY_DIR}/wine-server
                 @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                 GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(HOMOFON_WINE_SERVER ${CMAKE_BINARY_DIR}/wine-server)
endif()
