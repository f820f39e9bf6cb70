// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/draw.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace homofon {
namespace {

// The draws of `count` calls of Below(3), as a string of digits.
std::string Digits(Draw& draw, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + draw.Below(3));
  return digits;
}

TEST(Draw, FreshGeneratorsDrawApartAndARepeatableOneRepeats) {
  // 3^200 sequences: two fresh generators agree only when they are not
  // seeded from the system, as the generator of every run once was not.
  Draw first;
  Draw second;
  EXPECT_NE(Digits(first, 200), Digits(second, 200));

  Draw seeded = Draw::Repeatable(7);
  Draw same_seed = Draw::Repeatable(7);
  Draw other_seed = Draw::Repeatable(8);
  const std::string digits = Digits(seeded, 1000);
  EXPECT_EQ(Digits(same_seed, 1000), digits);
  EXPECT_NE(Digits(other_seed, 1000), digits);
}

TEST(Draw, ACopyDrawsWhatTheOriginalDraws) {
  // Also one made before the first draw: it must not be seeded apart.
  for (const int drawn_before : {0, 5, 41}) {
    Draw draw = Draw::Repeatable(3);
    Digits(draw, drawn_before);
    Draw copy = draw;
    EXPECT_EQ(Digits(copy, 100), Digits(draw, 100)) << drawn_before;
  }
}

TEST(Draw, DrawsBelowThreeAreInRangeAndEvenlySpread) {
  Draw draw = Draw::Repeatable(1);
  constexpr int kDraws = 300'000;
  std::array<int, 3> counts{};
  for (int i = 0; i < kDraws; ++i) {
    const std::uint32_t value = draw.Below(3);
    ASSERT_LT(value, 3u);
    ++counts[value];
  }
  // Each count has a standard deviation of about 258; six of them is far
  // beyond chance for a fair generator.
  for (const int count : counts) EXPECT_NEAR(count, kDraws / 3, 1600);
}

TEST(Draw, EveryPlaceInABlockOfFortyDrawsIsEvenlySpread) {
  // Draws come forty to one generated value; a digit of it that were stuck or
  // skewed would hide in the overall counts but not here.
  Draw draw = Draw::Repeatable(1);
  constexpr int kBlocks = 30'000;
  std::array<std::array<int, 3>, 40> counts{};
  for (int block = 0; block < kBlocks; ++block) {
    for (auto& place : counts) ++place[draw.Below(3)];
  }
  // Each count has a standard deviation of about 82.
  for (std::size_t place = 0; place < counts.size(); ++place) {
    for (const int count : counts[place]) EXPECT_NEAR(count, kBlocks / 3, 500) << "place " << place;
  }
}

TEST(Draw, TheSequenceIsNotShortOrConstant) {
  Draw draw = Draw::Repeatable(1);
  int changes = 0;
  std::uint32_t previous = draw.Below(3);
  for (int i = 0; i < 999; ++i) {
    const std::uint32_t value = draw.Below(3);
    changes += value != previous;
    previous = value;
  }
  // A fair sequence changes value about two times in three.
  EXPECT_GT(changes, 600);
  EXPECT_LT(changes, 730);
}

TEST(Draw, AConditionalDrawMovesTheSequenceOnlyWhenTaken) {
  // Past forty draws too, where a new value is drawn for the next forty, and
  // across runs: a run that ends hands its place back to the generator.
  Draw plain = Draw::Repeatable(1);
  Draw conditional = Draw::Repeatable(1);
  for (int run_start = 0; run_start < 500; run_start += 70) {
    Draw::ThreeRun run(conditional);
    for (int i = run_start; i < run_start + 70; ++i) {
      const bool take = i % 3 != 1;
      const std::uint32_t value = run.BelowThreeIf(take);
      ASSERT_LT(value, 3u);
      if (take) {
        ASSERT_EQ(value, plain.Below(3)) << "draw " << i;
      }
    }
  }
  for (int i = 0; i < 100; ++i) ASSERT_EQ(conditional.Below(3), plain.Below(3));
}

}  // namespace
}  // namespace homofon
