#include "draw.h"

namespace homofon {

std::uint64_t Draw::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

std::uint32_t Draw::Below(std::uint32_t bound) {
  // Rejection keeps every value equally likely: values in the incomplete top
  // slice of the 64-bit range are drawn again.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  std::uint64_t value;
  do {
    value = Next();
  } while (value >= limit);
  return static_cast<std::uint32_t>(value % bound);
}

}  // namespace homofon
