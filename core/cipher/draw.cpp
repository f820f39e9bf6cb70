// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/draw.h"

#include <array>
#include <cstring>
#include <span>

#include "core/platform/random_bytes.h"

namespace homofon {

namespace {

constexpr std::uint64_t ThreeToThe(int n) { return n == 0 ? 1 : 3 * ThreeToThe(n - 1); }
constexpr std::uint64_t kHalfSpan = ThreeToThe(20);          // below 2^32
constexpr std::uint64_t kDigitSpan = kHalfSpan * kHalfSpan;  // 3^40, below 2^64
// The largest multiple of 3^40 that fits; values at or above it are drawn
// again, so the remainder below 3^40 is uniform and so is every digit of it.
constexpr std::uint64_t kDigitLimit = UINT64_MAX / kDigitSpan * kDigitSpan;

}  // namespace

Draw Draw::Repeatable(std::uint64_t seed) {
  Draw draw;
  ChaCha20Stream::Key key{};
  key[0] = static_cast<std::uint32_t>(seed);
  key[1] = static_cast<std::uint32_t>(seed >> 32);
  draw.stream_ = ChaCha20Stream(key);
  draw.seeded_ = true;
  return draw;
}

void Draw::SeedFromSystem() {
  ChaCha20Stream::Key key;
  platform::FillRandomBytes(std::span(reinterpret_cast<std::uint8_t*>(key.data()), sizeof key));
  stream_ = ChaCha20Stream(key);
  platform::EraseBytes(std::span(reinterpret_cast<std::uint8_t*>(key.data()), sizeof key));
  seeded_ = true;
}

namespace {

// The five base-3 digits of every number below 3^5, least significant first,
// padded to eight bytes so that one chunk is one store.
constexpr std::uint32_t kChunkSpan = 243;  // 3^5
constexpr std::size_t kDigitsPerChunk = 5;

constexpr std::array<std::array<std::uint8_t, 8>, kChunkSpan> MakeChunkDigits() {
  std::array<std::array<std::uint8_t, 8>, kChunkSpan> table{};
  for (std::uint32_t value = 0; value < kChunkSpan; ++value) {
    std::uint32_t rest = value;
    for (std::size_t i = 0; i < kDigitsPerChunk; ++i) {
      table[value][i] = static_cast<std::uint8_t>(rest % 3);
      rest /= 3;
    }
  }
  return table;
}

constexpr auto kChunkDigits = MakeChunkDigits();

// Writes the twenty base-3 digits of `half` (below 3^20) at `to`, least
// significant first, five at a time. Each store also writes three padding
// zeros past its five digits, which the next store or the caller's spare
// room takes.
void WriteHalfDigits(std::uint32_t half, std::uint8_t* to) {
  for (std::size_t chunk = 0; chunk < 4; ++chunk) {
    std::memcpy(to + chunk * kDigitsPerChunk, kChunkDigits[half % kChunkSpan].data(), 8);
    half /= kChunkSpan;
  }
}

}  // namespace

void Draw::RefillDigits() {
  std::uint64_t value;
  do {
    value = Next();
  } while (value >= kDigitLimit);
  value %= kDigitSpan;
  // Two halves of twenty digits each, five digits to a table lookup: a
  // division for every digit would cost more than the encoder's own work.
  const auto low = static_cast<std::uint32_t>(value % kHalfSpan);
  const auto high = static_cast<std::uint32_t>(value / kHalfSpan);
  WriteHalfDigits(low, digits_.data());
  WriteHalfDigits(high, digits_.data() + kDigitsPerValue / 2);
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
