// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/program_file.h"

#include <system_error>

namespace homofon::platform {

std::filesystem::path ProgramFile() {
  // The kernel's link names the executable itself, whatever argv[0] or the
  // current directory say; canonical() resolves any symlink left on the way.
  std::error_code error;
  std::filesystem::path file = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return {};
  return file;
}

}  // namespace homofon::platform
