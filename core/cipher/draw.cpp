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
constexpr std::uint64_t kWordSpan = ThreeToThe(20);
static_assert(kWordSpan <= UINT32_MAX);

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

Draw::~Draw() { platform::EraseBytes(std::span(digits_.data(), digits_.size())); }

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

constexpr std::uint32_t kHalfWordSpan = 59049;  // 3^10

// Writes the twenty base-3 digits of `word` (below 3^20) at `to`, least
// significant first, five at a time. Each store also writes three padding
// zeros past its five digits, which the next store or the caller's spare
// room takes. The word is split in halves of ten digits first, so that the
// four chunks come from two divisions each rather than a chain of four.
void WriteWordDigits(std::uint32_t word, std::uint8_t* to) {
  const std::uint32_t high = word / kHalfWordSpan;
  const std::uint32_t low = word - high * kHalfWordSpan;
  std::memcpy(to, kChunkDigits[low % kChunkSpan].data(), 8);
  std::memcpy(to + kDigitsPerChunk, kChunkDigits[low / kChunkSpan].data(), 8);
  std::memcpy(to + 2 * kDigitsPerChunk, kChunkDigits[high % kChunkSpan].data(), 8);
  std::memcpy(to + 3 * kDigitsPerChunk, kChunkDigits[high / kChunkSpan].data(), 8);
}

}  // namespace

void Draw::RefillDigits() {
  // The key stream's words in order, each below 3^20 taken and every other
  // one passed over: the digits that one word at a time gave, without a
  // call and a check for every word. No word past the last one taken is
  // read, so what follows in the stream stays where it was.
  DrawStream& stream = Stream();
  std::array<std::uint32_t, kDigitsPerRefill / kDigitsPerWord> words;
  std::size_t taken = 0;
  while (taken < words.size()) {
    const std::size_t wanted = words.size() - taken;
    stream.NextWords(words.data() + taken, wanted);
    for (std::size_t i = taken, end = taken + wanted; i < end; ++i) {
      words[taken] = words[i];
      taken += words[i] < kWordSpan;
    }
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    WriteWordDigits(words[i], digits_.data() + i * kDigitsPerWord);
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
