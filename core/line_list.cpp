/*
 * Keeps a text as the pieces between its line breaks, where CR, LF and CRLF each count as one
 * break. There is always at least one piece, and an empty last piece means no line is begun after
 * the final break, so Count leaves it out.
 */
#include "line_list.h"

namespace homofon {

MemoryLineList::MemoryLineList(TextView text) {
  std::size_t start = 0;
  pieces_.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'\r' && text[i] != U'\n') continue;
    pieces_.emplace_back(text.substr(start, i - start));
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
    start = i + 1;
  }
  pieces_.emplace_back(text.substr(start));
}

std::size_t MemoryLineList::Count() const {
  return pieces_.back().empty() ? pieces_.size() - 1 : pieces_.size();
}

Text MemoryLineList::LineAt(std::size_t index) const { return pieces_.at(index); }

void MemoryLineList::Append(TextView line) {
  // Fills the open last line and begins a new one; after an unfinished line, it starts a line of
  // its own.
  if (pieces_.back().empty()) {
    pieces_.back() = Text(line);
    pieces_.emplace_back();
  } else {
    pieces_.emplace_back(line);
  }
}

void MemoryLineList::Empty() { pieces_.assign(1, Text()); }

std::vector<Text> MemoryLineList::Lines() const {
  return {pieces_.begin(), pieces_.begin() + static_cast<std::ptrdiff_t>(Count())};
}

Text MemoryLineList::ToText() const {
  Text text;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    if (i > 0) text.push_back(U'\n');
    text += pieces_[i];
  }
  return text;
}

}  // namespace homofon
