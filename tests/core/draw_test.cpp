// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/draw.h"

#include <array>

#include <gtest/gtest.h>

namespace homofon {
namespace {

TEST(Draw, EveryFreshGeneratorGivesTheSameSequence) {
  Draw first;
  Draw second;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(first.Below(3), second.Below(3)) << "draw " << i;
}

TEST(Draw, DrawsBelowThreeAreInRangeAndEvenlySpread) {
  Draw draw;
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
  Draw draw;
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
  Draw draw;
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
  Draw plain;
  Draw conditional;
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
