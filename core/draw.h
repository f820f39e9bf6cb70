#pragma once

#include <array>
#include <cstddef>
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
    if (bound != 3) return BelowOther(bound);
    if (next_digit_ == kDigitsPerValue) RefillDigits();
    return digits_[next_digit_++];
  }

  // The same as Below(3) when `take` holds; otherwise a value below three is
  // returned and the sequence does not move. It lets the encoder's inner loop
  // run without a branch on whether a character matched.
  std::uint32_t BelowThreeIf(bool take) {
    if (next_digit_ == kDigitsPerValue && take) RefillDigits();
    const std::uint32_t digit = digits_[next_digit_];  // past the end: the spare
    next_digit_ += take ? 1 : 0;
    return digit;
  }

 private:
  // Draws below three, the encoder's only kind, are the base-3 digits of one
  // 64-bit value, forty at a time: a division for every draw would cost more
  // than everything else the encoder does for a character.
  static constexpr std::size_t kDigitsPerValue = 40;

  std::uint64_t Next();
  std::uint32_t BelowOther(std::uint32_t bound);
  void RefillDigits();

  std::uint64_t state_ = 0x686F6D6F666F6E21;  // never reseeded
  // Spare room at the end: the refill writes three padding zeros past the
  // last digit, and the first of them is read (and not taken) when the digits
  // are used up and nothing is taken.
  std::array<std::uint8_t, kDigitsPerValue + 3> digits_{};
  // Not an int: stores of char32_t may alias an int, and this is read in the
  // encoder's inner loop between such stores.
  std::size_t next_digit_ = kDigitsPerValue;
};

}  // namespace homofon
