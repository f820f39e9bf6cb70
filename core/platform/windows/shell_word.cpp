// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/shell_word.h"

namespace homofon {

std::string ShellWord(std::string_view word) {
  constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:\\@+=,-";
  if (!word.empty() && word.find_first_not_of(kPlain) == std::string_view::npos) {
    return std::string(word);
  }
  // A path cannot hold a double quote, so quotes round it are all it needs;
  // a backslash before the closing quote would escape it, so it is doubled.
  std::string quoted = "\"" + std::string(word);
  std::size_t backslashes = 0;
  while (backslashes < word.size() && word[word.size() - 1 - backslashes] == '\\') ++backslashes;
  quoted.append(backslashes, '\\');
  return quoted + "\"";
}

}  // namespace homofon
