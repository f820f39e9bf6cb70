// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/draw.h"

#include <array>
#include <cstring>
#include <span>

#include "core/platform/random_bytes.h"

namespace homofon {

namespace {

constexpr std::uint64_t ThreeToThe(int n) { return n == 0 ? 1 : 3 * ThreeToThe(n - 1); }
// Twenty digits are a number below 3^20, drawn from 32 random bits: those at
// or above 3^20 are drawn again, so every digit is uniform. Four in five
// are taken, where forty digits from 64 bits would take two in three: the
// key stream is the dearest part of a draw.
constexpr std::uint64_t kHalfSpan = ThreeToThe(20);
static_assert(kHalfSpan <= UINT32_MAX);

}  // namespace

Draw Draw::Repeatable(std::uint64_t seed) {
  Draw draw;
  DrawStream::Key key{};
  key[0] = static_cast<std::uint32_t>(seed);
  key[1] = static_cast<std::uint32_t>(seed >> 32);
  draw.stream_ = DrawStream(key);
  draw.seeded_ = true;
  return draw;
}

void Draw::SeedFromSystem() {
  DrawStream::Key key;
  platform::FillRandomBytes(std::span(reinterpret_cast<std::uint8_t*>(key.data()), sizeof key));
  stream_ = DrawStream(key);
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
  // Two halves of twenty digits each, five digits to a table lookup: a
  // division for every digit would cost more than the encoder's own work.
  DrawStream& stream = Stream();
  for (const std::size_t at : {std::size_t{0}, kDigitsPerValue / 2}) {
    std::uint32_t half;
    do {
      half = stream.NextWord();
    } while (half >= kHalfSpan);
    WriteHalfDigits(half, digits_.data() + at);
  }
  next_digit_ = 0;
}

std::uint32_t Draw::BelowOther(std::uint32_t bound) {
  // Rejection keeps every value equally likely: values in the incomplete top
  // slice of the 64-bit range are drawn again.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  std::uint64_t value;
  do {
    value = Stream().Next();
  } while (value >= limit);
  return static_cast<std::uint32_t>(value % bound);
}

}  // namespace homofon
