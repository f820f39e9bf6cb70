// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/cipher/chacha.h"

namespace homofon {

// The encoder's generator. Which of its three codes a symbol takes must be
// as secret as the key: draws that anyone could compute would turn the three
// codes into three simple substitutions read in a known order. So a fresh
// generator is seeded from the system's random generator (at its first draw,
// so a command that draws nothing asks the system nothing), and its values
// are the ChaCha12 key stream under that seed: no run of draws tells
// anything about the others.
class Draw {
 public:
  Draw() = default;
  // The digits not yet drawn are as secret as the key stream they came from.
  ~Draw();
  Draw(const Draw&) = default;
  Draw& operator=(const Draw&) = default;

  // A generator that gives the same draws every time for the same `seed`:
  // for tests and benchmarks that compare encodes. The programs never make
  // one, and nothing a user sets leads to one.
  static Draw Repeatable(std::uint64_t seed);

  // A whole number from 0 to bound - 1 (bound > 0), each with equal chance.
  // Draws below three come from digits made ahead (see kDigitsPerRefill);
  // any other bound takes the key stream's next words, after those digits.
  std::uint32_t Below(std::uint32_t bound) {
    if (bound != 3) return BelowOther(bound);
    if (next_digit_ == kDigitsPerRefill) RefillDigits();
    return digits_[next_digit_++];
  }

  class ThreeRun;

 private:
  // Draws below three, the encoder's only kind, are the base-3 digits of
  // 32-bit words of the key stream, twenty to a word, made a few thousand at
  // a time: a division for every draw, or a refill for every forty, would
  // cost more than everything else the encoder does for a character.
  static constexpr std::size_t kDigitsPerWord = 20;
  static constexpr std::size_t kDigitsPerRefill = 200 * kDigitsPerWord;

  DrawStream& Stream() {
    if (!seeded_) SeedFromSystem();
    return stream_;
  }
  void SeedFromSystem();
  std::uint32_t BelowOther(std::uint32_t bound);
  void RefillDigits();

  DrawStream stream_{DrawStream::Key{}};
  bool seeded_ = false;
  // Spare room at the end: the refill writes three padding zeros past the
  // last digit, and the first of them is read (and not taken) when the digits
  // are used up and nothing is taken.
  std::array<std::uint8_t, kDigitsPerRefill + 8> digits_{};
  std::size_t next_digit_ = kDigitsPerRefill;
};

// Draws below three in a tight loop, such as the encoder's inner one. The run
// keeps its place among the generator's digits in a variable of its own,
// which the loop's stores to memory cannot be assumed to change, so the place
// stays in a register; the generator takes it back when the run ends. Nothing
// else may draw from the generator while a run is open.
class Draw::ThreeRun {
 public:
  explicit ThreeRun(Draw& draw)
      : draw_(draw), digits_(draw.digits_.data()), place_(draw.next_digit_) {}
  ~ThreeRun() { draw_.next_digit_ = place_; }
  ThreeRun(const ThreeRun&) = delete;
  ThreeRun& operator=(const ThreeRun&) = delete;

  // The same as Below(3) when `take` holds; otherwise a value below three is
  // returned and the sequence does not move. It lets the encoder's inner loop
  // run without a branch on whether a character matched.
  std::uint32_t BelowThreeIf(bool take) {
    if (place_ == kDigitsPerRefill && take) {
      draw_.RefillDigits();
      place_ = 0;
    }
    return BelowThreeIfInBlock(take);
  }

  // How many draws are left before a new value must be drawn: that many may
  // be taken through BelowThreeIfInBlock.
  std::size_t LeftInBlock() const { return kDigitsPerRefill - place_; }

  // The next `count` draws, for a loop that counted on LeftInBlock and takes
  // them all: they are InBlock()[0] to InBlock()[count - 1], and Take(count)
  // moves past them.
  const std::uint8_t* InBlock() const { return digits_ + place_; }
  void Take(std::size_t count) { place_ += count; }

  // BelowThreeIf for a loop that counted on LeftInBlock: no check for the
  // end of the block, and so no call that the loop's registers must survive.
  std::uint32_t BelowThreeIfInBlock(bool take) {
    const std::uint32_t digit = digits_[place_];  // past the end: a spare zero
    place_ += static_cast<std::size_t>(take);
    return digit;
  }

 private:
  Draw& draw_;
  const std::uint8_t* digits_;
  std::size_t place_;
};

}  // namespace homofon
