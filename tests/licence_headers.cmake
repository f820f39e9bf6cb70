# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file of Homofon does not say, in its first three lines,
# under which licence it may be shared (SPDX-License-Identifier), so that a file
# copied out of the tree carries its terms with it.
# Run as: cmake -DSOURCE_DIR=<project> -P licence_headers.cmake
cmake_minimum_required(VERSION 3.25)
set(folders attack bench cli cmake core dist fuzz keys reference scripts tests ui win
            window_rules)
set(sources ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/run ${SOURCE_DIR}/test
            ${SOURCE_DIR}/.ci/run)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found LIST_DIRECTORIES false
    ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h
    ${SOURCE_DIR}/${folder}/*.cmake ${SOURCE_DIR}/${folder}/CMakeLists.txt
    ${SOURCE_DIR}/${folder}/*.sh ${SOURCE_DIR}/${folder}/*.py)
  list(APPEND sources ${found})
endforeach()
# Scripts without an ending: every file in scripts/ and the two drawing tools.
file(GLOB scripts LIST_DIRECTORIES false ${SOURCE_DIR}/scripts/*)
list(APPEND sources ${scripts} ${SOURCE_DIR}/dist/draw-icon ${SOURCE_DIR}/win/make-ico)
# Test fixtures are data (some are compared byte for byte), not source.
list(FILTER sources EXCLUDE REGEX "/tests/fixtures/")
list(REMOVE_DUPLICATES sources)

set(missing "")
set(count 0)
foreach(file IN LISTS sources)
  if(NOT EXISTS ${file})
    continue()
  endif()
  file(STRINGS ${file} head LIMIT_COUNT 3)
  string(FIND "${head}" "SPDX-License-Identifier: GPL-3.0-or-later" at)
  if(at EQUAL -1)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    string(APPEND missing "  ${name}\n")
  endif()
  math(EXPR count "${count} + 1")
endforeach()
if(missing)
  message(FATAL_ERROR "without the licence line (SPDX-License-Identifier: GPL-3.0-or-later) in its first three lines:\n${missing}")
endif()
message(STATUS "every one of ${count} source files names its licence")
