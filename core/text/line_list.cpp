// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/line_list.h"

namespace homofon {

// Breaks are not stored, only where each piece ends: "a\r\nb" becomes "ab" with ends {1, 2}, and
// "a\n" becomes "a" with ends {1, 1}.
MemoryLineList::MemoryLineList(TextView text) {
  characters_.reserve(text.size());
  // The member starts as {0}, the one piece of an empty text, which would count here as an extra
  // line.
  ends_.clear();
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsLineBreak(text[i])) continue;
    characters_.append(text.substr(start, i - start));
    ends_.push_back(characters_.size());
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
    start = i + 1;
  }
  characters_.append(text.substr(start));
  ends_.push_back(characters_.size());
}

std::size_t MemoryLineList::Count() const {
  return LastPieceEmpty() ? ends_.size() - 1 : ends_.size();
}

Text MemoryLineList::LineAt(std::size_t index) const {
  const std::size_t start = PieceStart(index);
  return characters_.substr(start, ends_.at(index) - start);
}

TextView MemoryLineList::LineView(std::size_t index, Text& /*scratch*/) const {
  const std::size_t start = PieceStart(index);
  // Cut from a view, since substr on the string itself would return a temporary that the result
  // outlives.
  return TextView(characters_).substr(start, ends_.at(index) - start);
}

void MemoryLineList::Append(TextView line) {
  // After a break the line fills the empty last piece and a new empty piece
  // follows; otherwise it becomes a piece of its own with no break after it.
  characters_.append(line);
  // The test reads only `ends_`, so the characters just added do not disturb it. From {0}, adding
  // "ab" gives {2, 2}, then "c" gives {2, 3, 3}; from {1}, adding "b" gives {1, 2}.
  if (LastPieceEmpty()) {
    ends_.back() = characters_.size();
  }
  ends_.push_back(characters_.size());
}

void MemoryLineList::Clear() {
  characters_.clear();
  ends_.assign(1, 0);
}

std::vector<Text> MemoryLineList::Lines() const {
  std::vector<Text> lines;
  const std::size_t count = Count();
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) lines.push_back(LineAt(i));
  return lines;
}

Text MemoryLineList::ToText() const {
  Text text;
  text.reserve(characters_.size() + ends_.size());
  for (std::size_t i = 0; i < ends_.size(); ++i) {
    if (i > 0) text.push_back(U'\n');
    text.append(characters_, PieceStart(i), ends_[i] - PieceStart(i));
  }
  return text;
}

}  // namespace homofon
