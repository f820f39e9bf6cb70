// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/utf8_path.h"

namespace homofon {

// A path made from char8_t text is UTF-8 by the standard's rules, whatever
// the platform's narrow encoding; from char it would follow the locale.
std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace homofon
