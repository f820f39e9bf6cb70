// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/text_stream.h"

#include "core/text/line_list.h"

namespace homofon {

namespace {

constexpr char32_t kByteOrderMark = U'\uFEFF';

}  // namespace

TextStream::TextStream(ByteSink& sink, const StreamOptions& options)
    : output_(sink, options.hold_limit), strict_(options.strict) {}

bool TextStream::Feed(std::string_view piece) {
  if (Failed()) return false;
  piece_offset_ = offset_;
  const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
  const std::size_t size = piece.size();
  std::size_t i = carry_length_ > 0 ? CompleteCarry(piece) : 0;
  while (i < size && !Failed()) {
    const unsigned char byte = bytes[i];
    if (after_cr_) {
      after_cr_ = false;
      if (byte == '\n') {
        ++i;
        continue;
      }
    }
    if (byte == '\n' || byte == '\r') {
      EndLine();
      after_cr_ = byte == '\r';
      ++i;
      continue;
    }
    const std::size_t stop = FastRun(bytes, i, size);
    if (stop != i || Failed()) {
      i = stop;
      continue;
    }
    // One character that the fast run leaves to the general path.
    if (byte < 0x80) {
      character_offset_ = piece_offset_ + i;
      Character(byte);
      ++line_characters_;
      ++i;
      continue;
    }
    const Utf8Character character = ReadUtf8Character(bytes + i, size - i);
    if (character.length < 0) {
      Fail(StreamFault::kInvalidUtf8, {line_, line_characters_ + 1, piece_offset_ + i});
      break;
    }
    if (character.length == 0) {
      // Cut short by the end of the piece: the next piece completes it.
      carry_length_ = size - i;
      for (std::size_t k = 0; k < carry_length_; ++k) carry_[k] = bytes[i + k];
      carry_offset_ = piece_offset_ + i;
      break;
    }
    TakeCharacter(character.code_point, piece_offset_ + i);
    i += static_cast<std::size_t>(character.length);
  }
  if (Failed()) return false;
  offset_ = piece_offset_ + size;
  output_.Flush();
  return true;
}

std::size_t TextStream::CompleteCarry(std::string_view piece) {
  std::size_t used = 0;
  while (used < piece.size()) {
    carry_[carry_length_++] = static_cast<unsigned char>(piece[used++]);
    const Utf8Character character = ReadUtf8Character(carry_, carry_length_);
    if (character.length < 0) {
      Fail(StreamFault::kInvalidUtf8, {line_, line_characters_ + 1, carry_offset_});
      return used;
    }
    if (character.length > 0) {
      carry_length_ = 0;
      TakeCharacter(character.code_point, carry_offset_);
      return used;
    }
  }
  return used;
}

bool TextStream::Finish() {
  if (Failed()) return false;
  if (carry_length_ > 0) {
    Fail(StreamFault::kInvalidUtf8, {line_, line_characters_ + 1, carry_offset_});
    return false;
  }
  if (line_characters_ > 0) EndLine();
  if (Failed()) return false;
  output_.Flush();
  return true;
}

void TextStream::TakeCharacter(char32_t c, std::uint64_t offset) {
  // A byte-order mark that an editor put first is not text.
  if (c == kByteOrderMark && offset == 0) return;
  // The breaks beyond CR and LF are characters of several bytes, so they come
  // this way rather than through the byte loop.
  if (IsLineBreak(c)) {
    EndLine();
    return;
  }
  character_offset_ = offset;
  Character(c);
  ++line_characters_;
}

void TextStream::EndLine() {
  BeforeLineEnd();
  if (Failed()) return;
  output_.EndLine();
  ++line_;
  line_characters_ = 0;
}

void TextStream::Fail(StreamFault fault, const TextPosition& where) {
  if (Failed()) return;
  error_.fault = fault;
  error_.where = where;
  error_.unchecked_bytes = output_.DropLine();
  // Read up to the fault, wherever the piece that held it began.
  offset_ = where.byte_offset;
}

}  // namespace homofon
