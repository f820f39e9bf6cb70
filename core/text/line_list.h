// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <vector>

#include "core/text/text.h"

namespace homofon {

// LINE SEPARATOR: a break inside a paragraph, which a text area shows as a new
// line without starting a paragraph.
inline constexpr char32_t kLineSeparator = U'\u2028';

// Whether `c` ends a line: CR, LF, LINE SEPARATOR, PARAGRAPH SEPARATOR, or
// U+FDD0 or U+FDD1 (noncharacters, which no exchanged text holds and which the
// Qt text area takes as paragraph ends). A CR directly followed by an LF ends
// one line, not two. One rule for every window and the command line, so that
// a text is cut into the same lines wherever it is enciphered.
constexpr bool IsLineBreak(char32_t c) {
  return c == U'\n' || c == U'\r' || c == kLineSeparator || c == U'\u2029' || c == U'\uFDD0' ||
         c == U'\uFDD1';
}

// A text area seen as an ordered list of lines, indexed from 0. The encoder and
// decoder reach their source and target only through these four operations.
class LineList {
 public:
  virtual ~LineList() = default;

  // The lines of the text, less one when the last line is empty: an empty text
  // has none, and a text that ends with a line break has one per break.
  virtual std::size_t Count() const = 0;
  // The whole line, however long. `index` is below Count().
  virtual Text LineAt(std::size_t index) const = 0;
  // The same line as a view, valid until the list or `scratch` next changes.
  // A list that holds its text in memory shows the line where it stands, with
  // no copy; any other copies it into `scratch`, whose memory is reused.
  virtual TextView LineView(std::size_t index, Text& scratch) const {
    scratch = LineAt(index);
    return scratch;
  }
  // When the text is empty or ends with a line break, `line` and a break are
  // added; otherwise a break and then `line`.
  virtual void Append(TextView line) = 0;
  // Removes every line: the text becomes empty.
  virtual void Clear() = 0;
};

// A line list held in memory, its lines ended as IsLineBreak() says.
class MemoryLineList final : public LineList {
 public:
  MemoryLineList() = default;
  explicit MemoryLineList(TextView text);

  std::size_t Count() const override;
  Text LineAt(std::size_t index) const override;
  TextView LineView(std::size_t index, Text& scratch) const override;
  void Append(TextView line) override;
  void Clear() override;

  // The lines as Count() counts them.
  std::vector<Text> Lines() const;
  // The whole text with LF line breaks.
  Text ToText() const;

 private:
  std::size_t PieceStart(std::size_t piece) const { return piece == 0 ? 0 : ends_[piece - 1]; }
  bool LastPieceEmpty() const { return PieceStart(ends_.size() - 1) == ends_.back(); }

  // The text split at its line breaks: a text that ends with a break ends with
  // an empty piece, and the empty text is one empty piece. The pieces stand
  // one after another in `characters_`, and piece i ends at ends_[i]; one
  // buffer rather than a string per line, so that emptying keeps the memory
  // for the next command and a large text is not a hundred thousand
  // allocations.
  Text characters_;
  std::vector<std::size_t> ends_{0};
};

}  // namespace homofon
