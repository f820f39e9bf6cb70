// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/console_text.h"

#include <cstddef>

#include "core/text/text.h"

namespace homofon {
namespace {

// How many bytes the character beginning with `lead` takes; 0 when `lead`
// cannot begin one.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// True when `tail` is the beginning of a character whose remaining bytes have
// not arrived yet, as opposed to one that is already wrong.
bool IsUnfinished(std::string_view tail) {
  const std::size_t length = SequenceLength(static_cast<unsigned char>(tail.front()));
  if (length <= tail.size()) return false;
  for (std::size_t i = 1; i < tail.size(); ++i) {
    if ((static_cast<unsigned char>(tail[i]) & 0xC0) != 0x80) return false;
  }
  return true;
}

}  // namespace

std::u16string ConsoleText::Convert(std::string_view bytes) {
  pending_.append(bytes);
  std::u16string units;
  std::string_view rest = pending_;
  while (!rest.empty()) {
    const Expected<Text> decoded = DecodeUtf8(rest);
    if (decoded) {
      AppendUtf16(*decoded, units);
      rest = {};
      break;
    }
    // Rare (bytes that are not UTF-8): the valid part is decoded again.
    const std::size_t invalid = *decoded.error().where;
    AppendUtf16(DecodeUtf8(rest.substr(0, invalid)).value(), units);
    rest.remove_prefix(invalid);
    if (IsUnfinished(rest)) break;
    units += u'\uFFFD';
    rest.remove_prefix(1);
  }
  pending_.erase(0, pending_.size() - rest.size());
  return units;
}

std::u16string ConsoleText::Finish() {
  if (pending_.empty()) return {};
  pending_.clear();
  return u"\uFFFD";
}

}  // namespace homofon
