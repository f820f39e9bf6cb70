// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/text/byte_sink.h"

namespace homofon {

// A stream's output buffer. The output of finished lines is written to the
// sink as it piles up; the output of the line being read is held back until
// that line ends, so that a fault found later in the line (invalid UTF-8, a
// strict refusal) leaves nothing of it written. What is held is bounded: once
// the current line's output passes `hold_limit` bytes, it goes to the sink's
// WriteUnchecked, and the sink decides what a faulty line's beginning becomes.
// Memory therefore stays below about twice `hold_limit` plus the flush size,
// whatever the length of a line.
class LineOutput {
 public:
  LineOutput(ByteSink& sink, std::size_t hold_limit);

  // Where the next `count` bytes go; after writing them, Advance. The pointer
  // is valid until the next Reserve.
  char* Reserve(std::size_t count) {
    if (capacity_ - length_ < count) MakeRoom(count);
    return buffer_.get() + length_;
  }
  void Advance(std::size_t count) { length_ += count; }

  // The current line is done and sound: a line break ends it and its output
  // joins what may be written.
  void EndLine();
  // Writes the output of finished lines to the sink.
  void Flush();
  // The current line is faulty: the finished lines' output is written, the
  // line's own is dropped (and the sink told, when part of it went out
  // unchecked). Returns how many bytes of the line went to WriteUnchecked.
  std::uint64_t DropLine();

 private:
  void MakeRoom(std::size_t count);

  ByteSink& sink_;
  std::size_t hold_limit_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t length_ = 0;       // bytes in the buffer
  std::size_t committed_ = 0;    // of which the first this many belong to finished lines
  std::uint64_t unchecked_ = 0;  // bytes of the current line already handed to WriteUnchecked
};

}  // namespace homofon
