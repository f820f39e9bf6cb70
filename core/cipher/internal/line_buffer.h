// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>

#include "core/text/text.h"

namespace homofon {

// Where the cipher's fast loops write one line for a line list: a buffer that
// only grows, written in place from its start for every line, so that a long
// text costs no allocation per line and nothing of one line can reach the
// next.
class LineBuffer {
 public:
  explicit LineBuffer(Text& buffer) : buffer_(buffer) {}

  // Room for `count` more characters after those written.
  char32_t* Reserve(std::size_t count) {
    if (buffer_.size() < length_ + count) {
      buffer_.resize(std::max(2 * buffer_.size(), length_ + count));
    }
    return buffer_.data() + length_;
  }
  void Advance(std::size_t count) { length_ += count; }
  // A line list keeps no account of what the loops pass over: they go on.
  template <class Block>
  static bool AfterBlock(const Block& /*block*/) {
    return true;
  }
  static bool Unmatched(std::size_t /*at*/) { return true; }

  // The line written so far.
  TextView Line() const { return TextView(buffer_).substr(0, length_); }

 private:
  Text& buffer_;
  std::size_t length_ = 0;
};

}  // namespace homofon
