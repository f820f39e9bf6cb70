// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "attack/input/symbol_form.h"
#include "core/text/text_stream.h"

namespace homofon::attack {

// Whether `c` separates symbols without being one: the white space of
// Unicode but for the line breaks, which end lines.
bool IsSymbolSpace(char32_t c);

// What in a text cannot be cut into symbols of its syntax.
enum class CutFault {
  kNone,
  kTooLong,       // a token past the longest a symbol may be
  kNotDigit,      // a character that is neither a digit nor white space, with kDigits
  kPartialGroup,  // a line whose digits are not whole groups, with kDigits
};

// One input cut into the symbols of a syntax, as the reader and the writer of
// a cipher of free homophones both cut it: each symbol handed to Symbol as
// it completes, with the line it stands in.
class SymbolStream : public TextStream {
 public:
  SymbolStream(const SymbolSyntax& syntax, ByteSink& sink, const StreamOptions& options);

  // What the text could not be cut into, where it lies (the place where
  // the token or the character begins, or the line's end), and for
  // kPartialGroup the digits of the line.
  CutFault Cut() const { return cut_; }
  const TextPosition& CutAt() const { return cut_at_; }
  std::uint64_t LineDigits() const { return line_digits_; }
  // A token past the longest a symbol may be; where it begins.
  bool TooLong() const { return cut_ == CutFault::kTooLong; }
  const TextPosition& TooLongAt() const { return cut_at_; }
  // Stops the stream for a fault of the caller's own.
  void Stop() { Fail(StreamFault::kUnmatchedGroup, Here()); }

 protected:
  virtual void Symbol(std::string_view bytes, std::uint64_t line) = 0;
  virtual void LineEnded() {}
  // With a divided syntax, the words divided by a line end: the reader
  // counts it as kDividerSymbol, the writer leaves the line end to say so.
  virtual void LineDivider() { Symbol(kDividerSymbol, Line()); }

 private:
  std::size_t FastRun(const unsigned char* bytes, std::size_t begin, std::size_t end) override;
  void Character(char32_t c) override;
  void BeforeLineEnd() override;
  // A character of the current line, its UTF-8 bytes, beginning at `offset`.
  void Take(char32_t c, std::string_view bytes, std::uint64_t offset);
  // A symbol complete, after the divider that white space before it stands
  // for.
  void Emit(std::string_view symbol);
  void EndToken();
  void CutFails(CutFault fault, const TextPosition& where);

  SymbolSyntax syntax_;
  std::string token_;  // the word or group being read
  std::uint64_t token_offset_ = 0;
  std::uint64_t line_digits_ = 0;
  bool gap_ = false;          // white space since the line's last symbol
  bool line_symbol_ = false;  // the current line has a symbol
  bool after_line_ = false;   // a line with a symbol ended since the last symbol
  CutFault cut_ = CutFault::kNone;
  TextPosition cut_at_;
};

}  // namespace homofon::attack
