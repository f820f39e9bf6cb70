// SPDX-License-Identifier: GPL-3.0-or-later
// The seeded draws are the published SplitMix64 sequence, so that a seed given
// to the attack, or a key a test or benchmark makes, gives the same draws on
// every system and after every change.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/platform/seeded_random.h"

namespace homofon {
namespace {

TEST(SeededRandom, GivesTheSplitMix64Sequence) {
  const struct {
    std::uint64_t seed;
    std::vector<std::uint64_t> first;
  } cases[] = {
      {0, {0xE220A8397B1DCDAF, 0x6E789E6AA1B965F4, 0x06C45D188009454F, 0xF88BB8A8724C81EC}},
      {1234567, {6457827717110365317u, 3203168211198807973u, 9817491932198370423u}},
  };
  for (const auto& c : cases) {
    SeededRandom random(c.seed);
    for (std::size_t i = 0; i < c.first.size(); ++i) {
      EXPECT_EQ(random.Next(), c.first[i]) << "seed " << c.seed << ", draw " << i;
    }
  }
}

TEST(SeededRandom, BelowStaysUnderItsBoundAndReachesEveryValue) {
  for (const std::uint32_t bound : {1u, 2u, 7u, 94u, 4096u}) {
    SeededRandom random(bound);
    std::vector<int> seen(bound, 0);
    for (std::uint32_t i = 0; i < bound * 64; ++i) {
      const std::uint32_t value = random.Below(bound);
      ASSERT_LT(value, bound);
      ++seen[value];
    }
    for (std::uint32_t value = 0; value < bound; ++value) {
      EXPECT_GT(seen[value], 0) << value << " below " << bound;
    }
  }
  // The high half of the draw scaled: the first draw of seed 0 below 1000.
  SeededRandom random(0);
  EXPECT_EQ(random.Below(1000), (0xE220A839ull * 1000) >> 32);
}

}  // namespace
}  // namespace homofon
