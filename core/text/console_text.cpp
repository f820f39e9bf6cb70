// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/console_text.h"

#include <cstddef>

#include "core/text/text.h"

namespace homofon {

std::u16string ConsoleText::Convert(std::string_view bytes) {
  pending_.append(bytes);
  std::u16string units;
  units.reserve(pending_.size());
  const auto* data = reinterpret_cast<const unsigned char*>(pending_.data());
  std::size_t at = 0;
  // One pass, character by character: a character cut at the end of a piece
  // (as at nearly every flush) is held back without decoding the rest again.
  while (at < pending_.size()) {
    const Utf8Character character = ReadUtf8Character(data + at, pending_.size() - at);
    if (character.length == 0) break;  // its last bytes have not arrived yet
    if (character.length < 0) {
      units += u'\uFFFD';
      ++at;
      continue;
    }
    AppendUtf16(TextView(&character.code_point, 1), units);
    at += static_cast<std::size_t>(character.length);
  }
  pending_.erase(0, at);
  return units;
}

std::u16string ConsoleText::Finish() {
  if (pending_.empty()) return {};
  pending_.clear();
  return u"\uFFFD";
}

}  // namespace homofon
