#pragma once

#include <cstdint>

namespace homofon {

// The encoder's pseudo-random generator. It is never seeded: every run starts
// from the same state, so the first encode after a start is always the same,
// and the algorithm is our own (SplitMix64 with a fixed starting state), so the
// sequence is the same on every platform and standard library.
class Draw {
 public:
  // A whole number from 0 to bound - 1 (bound > 0), each with equal chance.
  std::uint32_t Below(std::uint32_t bound) {
    if (bound == 3 && ternary_digits_left_ > 0) return NextTernaryDigit();
    return BelowSlow(bound);
  }

 private:
  std::uint64_t Next();
  std::uint32_t BelowSlow(std::uint32_t bound);
  std::uint32_t NextTernaryDigit() {
    --ternary_digits_left_;
    const auto digit = static_cast<std::uint32_t>(ternary_digits_ % 3);
    ternary_digits_ /= 3;
    return digit;
  }

  std::uint64_t state_ = 0x686F6D6F666F6E21;  // never reseeded
  // Draws below three, the encoder's only kind, are the base-3 digits of one
  // 64-bit value, forty at a time: a division per draw would cost more than
  // everything else the encoder does for a character.
  std::uint64_t ternary_digits_ = 0;
  int ternary_digits_left_ = 0;
};

}  // namespace homofon
