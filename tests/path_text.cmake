# SPDX-License-Identifier: GPL-3.0-or-later
# A path becomes text one way: PathToUtf8 (core/text/utf8_path.h), the same
# UTF-8 on every system. path::string() and its kin follow the platform's
# narrow encoding, which on Windows need not be UTF-8, so a message or an
# argument made with them can name another file than the one meant, or none.
# This fails on a line anywhere in the sources that turns a path into text
# another way (system calls take path::native() or c_str(), which are not
# text for people).
# Run as: cmake -DSOURCE_DIR=<project> -P path_text.cmake
cmake_minimum_required(VERSION 3.25)
set(folders attack bench cli core fuzz keys reference tests ui win window_rules)
set(sources "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found LIST_DIRECTORIES false ${SOURCE_DIR}/${folder}/*.cpp
       ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND sources ${found})
endforeach()
list(REMOVE_ITEM sources ${SOURCE_DIR}/core/text/utf8_path.cpp)

set(violations "")
foreach(file IN LISTS sources)
  file(STRINGS ${file} lines REGEX "\\.(generic_)?(u8)?string\\(\\)")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    string(STRIP "${line}" line)
    string(APPEND violations "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "a path made into text without PathToUtf8:\n${violations}")
endif()
list(LENGTH sources checked)
message(STATUS "paths become text through PathToUtf8 alone in ${checked} files")
