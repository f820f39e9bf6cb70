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

SymbolStream::SymbolStream(const SymbolSyntax& syntax, ByteSink& sink, const StreamOptions& options)
    : TextStream(sink, options), syntax_(syntax) {}

std::size_t SymbolStream::FastRun(const unsigned char* bytes, std::size_t begin, std::size_t end) {
  // Most ciphers are written in ASCII: those characters go by without the
  // general path's decoding.
  std::size_t i = begin;
  while (i < end && bytes[i] < 0x80 && bytes[i] != '\n' && bytes[i] != '\r' && !Failed()) {
    const char c = static_cast<char>(bytes[i]);
    Take(static_cast<char32_t>(bytes[i]), std::string_view(&c, 1), PieceOffset() + i);
    ++line_characters_;
    ++i;
  }
  return i;
}

void SymbolStream::Character(char32_t c) {
  const std::string bytes = EncodeUtf8(TextView(&c, 1));
  Take(c, bytes, Here().byte_offset);
}

void SymbolStream::Take(char32_t c, std::string_view bytes, std::uint64_t offset) {
  const bool space = IsSymbolSpace(c);
  switch (syntax_.form) {
    case SymbolForm::kChars:
      if (space) {
        gap_ = true;
      } else {
        Emit(bytes);
      }
      return;
    case SymbolForm::kWords:
      if (space || syntax_.separators.find(c) != std::u32string::npos) {
        EndToken();
        gap_ = gap_ || space;
        return;
      }
      break;
    case SymbolForm::kDigits:
      if (space) {
        gap_ = true;
        return;
      }
      if (c < U'0' || c > U'9') {
        CutFails(CutFault::kNotDigit, {Line(), line_characters_ + 1, offset});
        return;
      }
      ++line_digits_;
      break;
  }
  if (token_.empty()) token_offset_ = offset;
  token_ += bytes;
  if (syntax_.form == SymbolForm::kDigits) {
    if (token_.size() == syntax_.width) EndToken();
    return;
  }
  if (token_.size() > kLongestSymbol) CutFails(CutFault::kTooLong, {Line(), 0, token_offset_});
}

void SymbolStream::Emit(std::string_view symbol) {
  if (syntax_.divided) {
    if (after_line_) {
      LineDivider();
    } else if (gap_ && line_symbol_) {
      Symbol(kDividerSymbol, Line());
    }
  }
  gap_ = false;
  after_line_ = false;
  line_symbol_ = true;
  Symbol(symbol, Line());
}

void SymbolStream::EndToken() {
  if (token_.empty()) return;
  const std::string token = std::move(token_);
  token_.clear();
  Emit(token);
}

void SymbolStream::CutFails(CutFault fault, const TextPosition& where) {
  cut_ = fault;
  cut_at_ = where;
  Fail(StreamFault::kUnmatchedGroup, where);
}

void SymbolStream::BeforeLineEnd() {
  if (syntax_.form == SymbolForm::kDigits && !token_.empty()) {
    CutFails(CutFault::kPartialGroup, {Line(), line_characters_ + 1, token_offset_});
    return;
  }
  EndToken();
  if (Failed()) return;
  after_line_ = after_line_ || line_symbol_;
  line_symbol_ = false;
  gap_ = false;
  line_digits_ = 0;
  LineEnded();
}

}  // namespace homofon::attack
