// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/text/byte_sink.h"
#include "core/text/line_output.h"
#include "core/text/text.h"

namespace homofon {

// A place in the input: its line and column (characters) from 1, and the byte
// offset of the character from the start of the input.
struct TextPosition {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::uint64_t byte_offset = 0;

  friend bool operator==(const TextPosition&, const TextPosition&) = default;
};

// How many things of one kind a stream met, and where the first was.
struct Tally {
  std::uint64_t count = 0;
  std::optional<TextPosition> first;

  void Add(const TextPosition& where, std::uint64_t how_many = 1) {
    if (how_many == 0) return;
    if (!first) first = where;
    count += how_many;
  }
};

enum class StreamFault {
  kNone,
  kInvalidUtf8,      // at `where`, which names the first byte of the bad sequence
  kLeftOut,          // strict encoding: a character outside the alphabet
  kUnmatchedGroup,   // strict decoding: a group that equals no code
  kIncompleteGroup,  // strict decoding: a line that ends in one or two characters
};

struct StreamError {
  StreamFault fault = StreamFault::kNone;
  TextPosition where;
  // Bytes of the faulty line that had gone to the sink's WriteUnchecked (a
  // line whose output outgrew what the stream holds); 0 for any shorter line.
  std::uint64_t unchecked_bytes = 0;
};

struct StreamOptions {
  // The first character or group that would be left out is a fault.
  bool strict = false;
  // Output of the current line held back before it goes to WriteUnchecked.
  std::size_t hold_limit = std::size_t{4} << 20;
};

// UTF-8 text read in pieces of any size, as from a pipe: a piece may end
// inside a character, between CR and LF or inside a line of any length. A
// byte-order mark that begins the input is skipped, as an editor put it there. Lines
// end where MemoryLineList ends them (IsLineBreak, CR LF as one), and each gives one
// output line ending with LF; a text that ends with a line break has no empty
// line after it, and an empty text has no line. Memory stays bounded whatever
// the input: the stream never holds a whole line.
//
// On a fault the output of every line before the faulty one has been written
// and nothing of the faulty line or after it (within the hold limit, see
// LineOutput); Feed and Finish then return false and Error() says why. A
// failed stream takes no more input.
class TextStream {
 public:
  virtual ~TextStream() = default;
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // Reads the next piece of input. Output of lines finished by it is written
  // to the sink before it returns.
  bool Feed(std::string_view piece);
  // The input has ended: the last line, if it has no break after it, is
  // finished, and a character cut short is invalid UTF-8.
  bool Finish();

  bool Failed() const { return error_.fault != StreamFault::kNone; }
  const StreamError& Error() const { return error_; }
  // Input bytes read so far; after a fault, those before the byte where it
  // lies, however the input was cut into pieces.
  std::uint64_t BytesRead() const { return offset_; }

 protected:
  TextStream(ByteSink& sink, const StreamOptions& options);

  // Reads bytes[begin..end) as far as it can alone, and returns where it
  // stopped: at a line break, or at a character that it leaves to Character
  // (it may take none). It keeps line_characters_ up to date and may Fail.
  virtual std::size_t FastRun(const unsigned char* bytes, std::size_t begin, std::size_t end) = 0;
  // One character of the current line, at Here().
  virtual void Character(char32_t c) = 0;
  // The current line is about to end; it may Fail.
  virtual void BeforeLineEnd() {}

  // The position of the character being read by Character.
  TextPosition Here() const { return {line_, line_characters_ + 1, character_offset_}; }
  std::uint64_t Line() const { return line_; }
  // Absolute byte offset of bytes[0] of the piece in hand.
  std::uint64_t PieceOffset() const { return piece_offset_; }
  void Fail(StreamFault fault, const TextPosition& where);

  LineOutput output_;
  const bool strict_;
  // Characters read so far in the current line.
  std::uint64_t line_characters_ = 0;

 private:
  // Completes a character cut short by the last piece; returns the bytes of
  // `piece` it used, or `piece.size()` when it is still incomplete.
  std::size_t CompleteCarry(std::string_view piece);
  // A character of several bytes, at `offset`: a line break or one for
  // Character.
  void TakeCharacter(char32_t c, std::uint64_t offset);
  void EndLine();

  StreamError error_;
  std::uint64_t line_ = 1;
  std::uint64_t offset_ = 0;        // input bytes consumed
  std::uint64_t piece_offset_ = 0;  // offset of the current piece's first byte
  std::uint64_t character_offset_ = 0;
  bool after_cr_ = false;        // an LF next belongs to the CR before it
  unsigned char carry_[4] = {};  // a character cut short at the end of a piece
  std::size_t carry_length_ = 0;
  std::uint64_t carry_offset_ = 0;
};

}  // namespace homofon
