// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/error/error.h"

namespace homofon {

// A character is one Unicode code point; two texts are equal when they hold the
// same code points in the same order. Single-byte text maps one byte to one
// character, so it behaves exactly as if it were bytes.
using Text = std::u32string;
using TextView = std::u32string_view;

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Strict decoding: overlong forms, surrogates and values above U+10FFFF are
// errors, never replaced. The error (kInput) has the byte offset of the first
// invalid sequence as its `where`; the bytes before it are valid UTF-8.
Expected<Text> DecodeUtf8(std::string_view bytes);
std::string EncodeUtf8(TextView text);

// One character read from the front of UTF-8 bytes that may stop anywhere, as
// a stream sees them. `length` is the sequence's length when it is complete and
// valid; 0 when the bytes end inside a sequence that is valid so far (more are
// needed); -1 when the sequence is invalid, by the same rules as DecodeUtf8.
struct Utf8Character {
  int length = -1;
  char32_t code_point = 0;
};
Utf8Character ReadUtf8Character(const unsigned char* bytes, std::size_t available);

// An unpaired surrogate decodes to U+FFFD.
Text DecodeUtf16(std::u16string_view units);
std::u16string EncodeUtf16(TextView text);
// The same, appended to `units`: a caller that converts line after line keeps
// one buffer rather than allocating for every line.
void AppendUtf16(TextView text, std::u16string& units);

}  // namespace homofon
