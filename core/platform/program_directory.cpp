// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/program_directory.h"

#include "core/platform/program_file.h"

namespace homofon {

// Returns the folder part of the running program's resolved path, passing an empty path on as
// empty.
std::filesystem::path ProgramDirectory() {
  const std::filesystem::path program = platform::ProgramFile();
  if (program.empty()) return {};
  return program.parent_path();
}

}  // namespace homofon
