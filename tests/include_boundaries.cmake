# SPDX-License-Identifier: GPL-3.0-or-later
# The build holds the boundaries between the folders: each target reaches
# only the headers of what it links (cmake/HomofonHeaders.cmake). This test is
# a belt over those braces, and says in words what they are. It fails when a
# header that the core keeps to its rooms (core/pe/, the system calls of
# core/platform/, any internal/ folder) is included from outside the core and
# its white-box tests, or from a public header of the core, where every user
# of the core would see it; when the core or homofon-cli includes the
# windows' own rules (window_rules/); when the core includes the attack
# (attack/), which is built on it; when anything outside the attack and its
# tests includes the attack's own headers (the exact logarithm, and what builds
# a model at build time); when anything but the benchmarks
# includes a header of bench/; or when a system header is included outside
# the core's platform layer by the core, homofon-cli, the attack or the keys.
# Run as: cmake -DSOURCE_DIR=<project> -P include_boundaries.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE outside LIST_DIRECTORIES false
  ${SOURCE_DIR}/cli/*.h ${SOURCE_DIR}/cli/*.cpp
  ${SOURCE_DIR}/attack/*.h ${SOURCE_DIR}/attack/*.cpp
  ${SOURCE_DIR}/ui/*.h ${SOURCE_DIR}/ui/*.cpp
  ${SOURCE_DIR}/win/*.h ${SOURCE_DIR}/win/*.cpp
  ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
  ${SOURCE_DIR}/keys/*.cpp
  ${SOURCE_DIR}/tests/cli/*.h ${SOURCE_DIR}/tests/cli/*.cpp
  ${SOURCE_DIR}/tests/attack/*.h ${SOURCE_DIR}/tests/attack/*.cpp
  ${SOURCE_DIR}/tests/ui/*.h ${SOURCE_DIR}/tests/ui/*.cpp
  ${SOURCE_DIR}/tests/win/*.h ${SOURCE_DIR}/tests/win/*.cpp)
file(GLOB public_core_headers ${SOURCE_DIR}/core/cipher/*.h ${SOURCE_DIR}/core/error/*.h
     ${SOURCE_DIR}/core/key/*.h
     ${SOURCE_DIR}/core/text/*.h ${SOURCE_DIR}/core/platform/*.h)

set(violations "")
# Adds to `violations` every line of FILES that includes a header ("..." or
# <...>) whose path starts with what the regular expression HEADERS matches.
function(find_includes headers)
  foreach(file IN LISTS ARGN)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${headers})")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
      string(APPEND violations "  ${name}: ${line}\n")
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

set(system_calls "directory_lock|file_steps|interrupt_undo|program_file|random_bytes|read_only_file")
find_includes("core/pe/|core/platform/(${system_calls})\\.h|core/[a-z_]+/internal/"
              ${outside} ${public_core_headers})

file(GLOB_RECURSE no_window_rules LIST_DIRECTORIES false
  ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp
  ${SOURCE_DIR}/cli/*.h ${SOURCE_DIR}/cli/*.cpp)
find_includes("window_rules/" ${no_window_rules})

file(GLOB_RECURSE core_sources LIST_DIRECTORIES false ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp)
find_includes("attack/" ${core_sources})

set(beside_the_attack ${outside})
list(FILTER beside_the_attack EXCLUDE REGEX "/attack/")
# (homofon-cli model build makes models through training/model_builder.h and
# letter_case.h alone.)
find_includes("attack/(annealing|exact_homophones|free_homophones|metropolis|model/(exact_log|model_bytes)|training/(language_file|letter_training|model_training|text_folding|training_text)|run_ledger|search_threads|input/symbol_(index|stream))\\.h"
              ${beside_the_attack})

# The system's own headers: only the core's platform layer includes them,
# so that the cipher, the key, the attack and homofon-cli (its Windows entry
# point too) are plain C++ on every system.
file(GLOB_RECURSE above_the_system LIST_DIRECTORIES false
  ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp
  ${SOURCE_DIR}/cli/*.h ${SOURCE_DIR}/cli/*.cpp
  ${SOURCE_DIR}/attack/*.h ${SOURCE_DIR}/attack/*.cpp
  ${SOURCE_DIR}/window_rules/*.h ${SOURCE_DIR}/window_rules/*.cpp
  ${SOURCE_DIR}/reference/*.h ${SOURCE_DIR}/reference/*.cpp
  ${SOURCE_DIR}/keys/*.cpp)
list(FILTER above_the_system EXCLUDE REGEX "/core/platform/")
find_includes("windows\\.h|unistd\\.h|fcntl\\.h|io\\.h|signal\\.h|sys/" ${above_the_system})

# Every source folder but bench/ and the builds.
file(GLOB folders LIST_DIRECTORIES true ${SOURCE_DIR}/*)
set(beside_bench "")
foreach(folder IN LISTS folders)
  get_filename_component(name ${folder} NAME)
  if(NOT IS_DIRECTORY ${folder} OR name STREQUAL "bench" OR name MATCHES "^(build|\\.)")
    continue()
  endif()
  file(GLOB_RECURSE sources LIST_DIRECTORIES false ${folder}/*.h ${folder}/*.cpp)
  list(APPEND beside_bench ${sources})
endforeach()
find_includes("bench/" ${beside_bench})
if(violations)
  message(FATAL_ERROR "headers are included across a boundary:\n${violations}")
endif()
list(LENGTH outside checked)
list(LENGTH no_window_rules checked_for_window_rules)
list(LENGTH beside_bench checked_for_bench)
list(LENGTH above_the_system checked_for_system)
message(STATUS "include boundaries hold in ${checked} files outside the core, "
               "${checked_for_window_rules} of the core and homofon-cli, "
               "${checked_for_bench} outside bench/, "
               "${checked_for_system} above the platform layer")
