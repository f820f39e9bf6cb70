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

// One input cut into the symbols of a form, as the reader and the writer of a
// cipher of free homophones both cut it: each symbol handed to Symbol as it
// completes, with the line it stands in.
class SymbolStream : public TextStream {
 public:
  SymbolStream(SymbolForm form, ByteSink& sink, const StreamOptions& options);

  // A token past the longest a symbol may be; where it begins.
  bool TooLong() const { return too_long_; }
  const TextPosition& TooLongAt() const { return too_long_at_; }
  // Stops the stream for a fault of the caller's own.
  void Stop() { Fail(StreamFault::kUnmatchedGroup, Here()); }

 protected:
  virtual void Symbol(std::string_view bytes, std::uint64_t line) = 0;
  virtual void LineEnded() {}

 private:
  std::size_t FastRun(const unsigned char* bytes, std::size_t begin, std::size_t end) override;
  void Character(char32_t c) override;
  void BeforeLineEnd() override;
  // A character of the current line, its UTF-8 bytes, beginning at `offset`.
  void Take(bool space, std::string_view bytes, std::uint64_t offset);
  void EndToken();

  SymbolForm form_;
  std::string token_;  // the word being read
  std::uint64_t token_offset_ = 0;
  bool too_long_ = false;
  TextPosition too_long_at_;
};

}  // namespace homofon::attack
