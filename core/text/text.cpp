// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/text.h"

#include <algorithm>
#include <string>

namespace homofon {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Expected<Text> DecodeUtf8(std::string_view bytes) {
  Text text;
  text.reserve(bytes.size());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      text.push_back(lead);
      ++i;
      continue;
    }
    // A character cut short by the end of the text is as invalid as any.
    const Utf8Character character =
        ReadUtf8Character(reinterpret_cast<const unsigned char*>(bytes.data()) + i, size - i);
    if (character.length <= 0) {
      return Fail(ErrorKind::kInput, "invalid UTF-8 at byte offset " + std::to_string(i), i);
    }
    text.push_back(character.code_point);
    i += static_cast<std::size_t>(character.length);
  }
  return text;
}

Utf8Character ReadUtf8Character(const unsigned char* bytes, std::size_t available) {
  Utf8Character result;
  if (available == 0) {
    result.length = 0;
    return result;
  }
  const unsigned char lead = bytes[0];
  if (lead < 0x80) {
    result.length = 1;
    result.code_point = lead;
    return result;
  }
  int length = 0;
  char32_t code_point = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    minimum = 0x10000;
  } else {
    return result;
  }
  const std::size_t present = std::min(available, static_cast<std::size_t>(length));
  for (std::size_t k = 1; k < present; ++k) {
    if (!IsContinuation(bytes[k])) return result;
    code_point = (code_point << 6) | (bytes[k] & 0x3F);
  }
  if (present < static_cast<std::size_t>(length)) {
    result.length = 0;
    return result;
  }
  if (code_point < minimum || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return result;
  }
  result.length = length;
  result.code_point = code_point;
  return result;
}

std::string EncodeUtf8(TextView text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // A code point that UTF-8 cannot carry is written as U+FFFD rather than as
    // bytes that no decoder would accept.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

Text DecodeUtf16(std::u16string_view units) {
  // Nearly all text has no surrogate, and then each unit is a character: a
  // plain widening copy, several times faster than decoding unit by unit.
  const bool has_surrogate = std::any_of(units.begin(), units.end(),
                                         [](char16_t unit) { return (unit & 0xF800) == 0xD800; });
  if (!has_surrogate) return Text(units.begin(), units.end());
  Text out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      out.push_back(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                    (static_cast<char32_t>(units[i + 1]) - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out.push_back(kReplacementCharacter);
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

std::u16string EncodeUtf16(TextView text) {
  std::u16string out;
  AppendUtf16(text, out);
  return out;
}

void AppendUtf16(TextView text, std::u16string& units) {
  // Room for the worst case first, then plain stores: large texts pass through
  // here line by line, and a capacity check per unit costs more than the rest.
  std::size_t size = units.size();
  units.resize(size + 2 * text.size());
  for (char32_t c : text) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
    if (c < 0x10000) {
      units[size++] = static_cast<char16_t>(c);
    } else {
      c -= 0x10000;
      units[size++] = static_cast<char16_t>(0xD800 + (c >> 10));
      units[size++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  units.resize(size);
}

}  // namespace homofon
