// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/system_random.h"

#include <cstring>

#include "core/platform/random_bytes.h"

namespace homofon {

SystemRandom::~SystemRandom() { platform::EraseBytes(buffer_); }

std::uint32_t SystemRandom::Below(std::uint32_t bound) {
  // Taking the remainder of any draw would favour the small values whenever
  // bound does not divide 2^32; draws from the incomplete last span are
  // thrown away instead.
  const std::uint64_t span = std::uint64_t{1} << 32;
  const std::uint64_t limit = span - span % bound;
  for (;;) {
    const std::uint32_t value = Next();
    if (value < limit) return value % bound;
  }
}

std::uint32_t SystemRandom::Next() {
  if (used_ + sizeof(std::uint32_t) > buffer_.size()) {
    platform::FillRandomBytes(buffer_);
    used_ = 0;
  }
  std::uint32_t value = 0;
  std::memcpy(&value, buffer_.data() + used_, sizeof value);
  used_ += sizeof value;
  return value;
}

}  // namespace homofon
