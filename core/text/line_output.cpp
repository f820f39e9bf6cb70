// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/line_output.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace homofon {

namespace {

// The buffer's first size: large enough that a write to the sink is worth a
// system call, small enough to stay in the cache while it fills.
constexpr std::size_t kInitialCapacity = std::size_t{1} << 17;

}  // namespace

LineOutput::LineOutput(ByteSink& sink, std::size_t hold_limit)
    : sink_(sink),
      hold_limit_(hold_limit),
      buffer_(new char[kInitialCapacity]),
      capacity_(kInitialCapacity) {}

void LineOutput::EndLine() {
  *Reserve(1) = '\n';
  ++length_;
  // The line's beginning has already gone out unchecked, so its rest must follow the same way
  // before the sink hears that it was sound. No finished line is in the buffer then, as MakeRoom
  // flushed them first.
  if (unchecked_ > 0) {
    sink_.WriteUnchecked(std::string_view(buffer_.get(), length_));
    sink_.EndUnchecked(true);
    length_ = 0;
    unchecked_ = 0;
  }
  committed_ = length_;
}

void LineOutput::Flush() {
  if (committed_ == 0) return;
  sink_.Write(std::string_view(buffer_.get(), committed_));
  // The unfinished line moves to the front, and the ranges may overlap: with 14 bytes held and 10
  // committed, the last 4 move.
  std::memmove(buffer_.get(), buffer_.get() + committed_, length_ - committed_);
  length_ -= committed_;
  committed_ = 0;
}

std::uint64_t LineOutput::DropLine() {
  if (committed_ > 0) sink_.Write(std::string_view(buffer_.get(), committed_));
  const std::uint64_t unchecked = unchecked_;
  if (unchecked_ > 0) sink_.EndUnchecked(false);
  length_ = 0;
  committed_ = 0;
  unchecked_ = 0;
  return unchecked;
}

// Flushing comes first, so that what is measured against the limit and handed over unchecked
// belongs to the current line alone.
void LineOutput::MakeRoom(std::size_t count) {
  Flush();
  if (length_ > hold_limit_) {
    sink_.WriteUnchecked(std::string_view(buffer_.get(), length_));
    unchecked_ += length_;
    length_ = 0;
  }
  if (capacity_ - length_ >= count) return;
  // Doubling keeps regrowth rare; the second value serves a `count` that doubling would not fit.
  const std::size_t capacity = std::max(2 * capacity_, length_ + count);
  std::unique_ptr<char[]> buffer(new char[capacity]);
  std::memcpy(buffer.get(), buffer_.get(), length_);
  buffer_ = std::move(buffer);
  capacity_ = capacity;
}

}  // namespace homofon
