// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace homofon {

// UTF-8 that arrives in pieces, turned into UTF-16 for a console that takes
// characters rather than bytes. A character cut between two pieces is held
// back until its last byte arrives; a byte that begins no valid character
// shows as U+FFFD, and so do the bytes still held back at the end.
class ConsoleText {
 public:
  // The UTF-16 of every character that `bytes` completes.
  std::u16string Convert(std::string_view bytes);

  // U+FFFD for a character left unfinished; empty when none is.
  std::u16string Finish();

 private:
  std::string pending_;
};

}  // namespace homofon
