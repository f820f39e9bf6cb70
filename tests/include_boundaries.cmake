# Fails when a header that is the core's own (core/pe/, core/platform/) is
# included from outside the core's sources and its white-box tests, or from a
# public header of the core, where every user of the core would see it; and
# when the core includes the attack, which is built on it and never the
# other way round.
# Run as: cmake -DSOURCE_DIR=<project> -P include_boundaries.cmake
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
file(GLOB public_core_headers ${SOURCE_DIR}/core/*.h)

set(violations "")
foreach(file IN LISTS outside public_core_headers)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"core/(pe|platform)/")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    string(APPEND violations "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "the core's own headers are included from outside it:\n${violations}")
endif()
file(GLOB_RECURSE core_sources LIST_DIRECTORIES false ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp)
foreach(file IN LISTS core_sources)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"attack/")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    string(APPEND violations "  ${name}: ${line}\n")
  endforeach()
endforeach()
if(violations)
  message(FATAL_ERROR "the core includes the attack, which is built on it:\n${violations}")
endif()
list(LENGTH outside checked)
message(STATUS "include boundaries hold in ${checked} files outside the core")
