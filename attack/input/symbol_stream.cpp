// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/input/symbol_stream.h"

#include "attack/input/symbol_text_reader.h"

namespace homofon::attack {

bool IsSymbolSpace(char32_t c) {
  // The form feed and vertical tab are not line breaks to the decoder, and
  // a transcription may hold no-break spaces: all of them are layout here.
  switch (c) {
    case U'\t':
    case U'\v':
    case U'\f':
    case U' ':
    case U'\u0085':
    case U'\u00A0':
    case U'\u1680':
    case U'\u202F':
    case U'\u205F':
    case U'\u3000':
      return true;
    default:
      return c >= U'\u2000' && c <= U'\u200A';
  }
}

SymbolStream::SymbolStream(SymbolForm form, ByteSink& sink, const StreamOptions& options)
    : TextStream(sink, options), form_(form) {}

std::size_t SymbolStream::FastRun(const unsigned char* bytes, std::size_t begin, std::size_t end) {
  // Most ciphers are written in ASCII: those characters go by without the
  // general path's decoding.
  std::size_t i = begin;
  while (i < end && bytes[i] < 0x80 && bytes[i] != '\n' && bytes[i] != '\r' && !Failed()) {
    const char c = static_cast<char>(bytes[i]);
    Take(IsSymbolSpace(static_cast<char32_t>(bytes[i])), std::string_view(&c, 1),
         PieceOffset() + i);
    ++line_characters_;
    ++i;
  }
  return i;
}

void SymbolStream::Character(char32_t c) {
  const std::string bytes = EncodeUtf8(TextView(&c, 1));
  Take(IsSymbolSpace(c), bytes, Here().byte_offset);
}

void SymbolStream::Take(bool space, std::string_view bytes, std::uint64_t offset) {
  if (form_ == SymbolForm::kChars) {
    if (!space) Symbol(bytes, Line());
    return;
  }
  if (space) {
    EndToken();
    return;
  }
  if (token_.empty()) token_offset_ = offset;
  token_ += bytes;
  if (token_.size() > kLongestSymbol) {
    too_long_ = true;
    too_long_at_ = {Line(), 0, token_offset_};
    Fail(StreamFault::kUnmatchedGroup, too_long_at_);
  }
}

void SymbolStream::EndToken() {
  if (token_.empty()) return;
  Symbol(token_, Line());
  token_.clear();
}

void SymbolStream::BeforeLineEnd() {
  EndToken();
  if (!Failed()) LineEnded();
}

}  // namespace homofon::attack
