#include "draw.h"

namespace homofon {

namespace {

constexpr std::uint64_t ThreeToThe(int n) { return n == 0 ? 1 : 3 * ThreeToThe(n - 1); }
constexpr std::uint64_t kHalfSpan = ThreeToThe(20);          // below 2^32
constexpr std::uint64_t kDigitSpan = kHalfSpan * kHalfSpan;  // 3^40, below 2^64
// The largest multiple of 3^40 that fits; values at or above it are drawn
// again, so the remainder below 3^40 is uniform and so is every digit of it.
constexpr std::uint64_t kDigitLimit = UINT64_MAX / kDigitSpan * kDigitSpan;

}  // namespace

std::uint64_t Draw::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
  return z ^ (z >> 31);
}

void Draw::RefillDigits() {
  std::uint64_t value;
  do {
    value = Next();
  } while (value >= kDigitLimit);
  value %= kDigitSpan;
  // Two halves of twenty digits each, taken in step: two short chains of
  // divisions rather than one long one.
  auto low = static_cast<std::uint32_t>(value % kHalfSpan);
  auto high = static_cast<std::uint32_t>(value / kHalfSpan);
  for (std::size_t i = 0; i < kDigitsPerValue; i += 2) {
    digits_[i] = static_cast<std::uint8_t>(low % 3);
    digits_[i + 1] = static_cast<std::uint8_t>(high % 3);
    low /= 3;
    high /= 3;
  }
  next_digit_ = 0;
}

std::uint32_t Draw::BelowOther(std::uint32_t bound) {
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
