// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/user_data_directory.h"

#include <cstdlib>

namespace homofon {

std::filesystem::path UserDataDirectory() {
  // As the XDG base directories are read everywhere: a relative path is
  // ignored.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    return std::filesystem::path(data) / "homofon";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / ".local" / "share" / "homofon";
  }
  return {};
}

}  // namespace homofon
