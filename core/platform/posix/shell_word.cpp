// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/shell_word.h"

namespace homofon {

std::string ShellWord(std::string_view word) {
  // Characters that no POSIX shell reads as anything but themselves.
  constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:@%+=,-";
  if (!word.empty() && word.find_first_not_of(kPlain) == std::string_view::npos) {
    return std::string(word);
  }
  // Inside single quotes nothing is special but the quote itself, which is
  // closed, given escaped and opened again.
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace homofon
