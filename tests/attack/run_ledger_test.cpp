// SPDX-License-Identifier: GPL-3.0-or-later
// What a search keeps of its runs: the choice is the same in whatever order
// the runs end, and the readings kept stay few however many runs there are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <memory>
#include <random>
#include <vector>

#include "attack/run_ledger.h"

namespace homofon::attack {
namespace {

struct EndedRun {
  unsigned number = 0;
  std::int64_t cost = 0;
  std::uint64_t moves = 0;
  bool whole = true;
  std::vector<int> reading;  // what the ledger must keep or drop whole

  bool operator<(const EndedRun& other) const {
    return cost != other.cost ? cost < other.cost : number < other.number;
  }
};

EndedRun Made(unsigned number, std::int64_t cost, bool whole = true) {
  return {number, cost, 10 + number, whole, std::vector<int>(4, static_cast<int>(number))};
}

// The runs' costs, by number, and how the ledger decides on them: runs 0 to
// 4 hold two whole ones at the cheapest cost (runs 2 and 4), so the search
// is decided at five, whatever ended after.
TEST(RunLedgerTest, TheChoiceIsTheSameInAnyOrderTheRunsEnd) {
  const std::vector<std::int64_t> costs = {50, 40, 30, 45, 30, 20, 10, 30};
  std::vector<unsigned> order(costs.size());
  std::iota(order.begin(), order.end(), 0u);
  std::mt19937 shuffle(7);
  for (int trial = 0; trial < 50; ++trial) {
    std::shuffle(order.begin(), order.end(), shuffle);
    RunLedger<EndedRun> ledger(2);
    int decisions = 0;
    for (const unsigned number : order) decisions += ledger.Take(Made(number, costs[number]));
    EXPECT_EQ(decisions, 1);
    const RunLedger<EndedRun>::Outcome outcome = ledger.Finish();
    ASSERT_EQ(outcome.best.size(), 2u);
    EXPECT_EQ(outcome.best[0].number, 2u);  // the first of the cheapest, not run 6
    EXPECT_EQ(outcome.best[1].number, 4u);
    EXPECT_EQ(outcome.best[0].reading, std::vector<int>(4, 2));
    EXPECT_EQ(outcome.runs, 5u);
    EXPECT_EQ(outcome.moves, 10u + 11 + 12 + 13 + 14);
  }
}

// A run cut short counts for cost, not for agreement; undecided, every run
// that ended is chosen from, gaps and all.
TEST(RunLedgerTest, UndecidedEveryRunThatEndedCounts) {
  RunLedger<EndedRun> ledger(2);
  EXPECT_FALSE(ledger.Take(Made(0, 30, false)));
  EXPECT_FALSE(ledger.Take(Made(1, 30)));
  EXPECT_FALSE(ledger.Take(Made(3, 5)));  // run 2 never ended
  EXPECT_FALSE(ledger.Decided());
  const RunLedger<EndedRun>::Outcome outcome = ledger.Finish();
  ASSERT_EQ(outcome.best.size(), 2u);
  EXPECT_EQ(outcome.best[0].number, 3u);
  EXPECT_EQ(outcome.best[1].number, 0u);
  EXPECT_EQ(outcome.runs, 3u);
}

// A hundred thousand runs, as a long budget on a short text makes, with
// every fifth one ending late: the ledger holds a handful of readings.
TEST(RunLedgerTest, ItKeepsFewReadingsHoweverManyRuns) {
  struct Counted {
    unsigned number = 0;
    std::int64_t cost = 0;
    std::uint64_t moves = 1;
    bool whole = false;  // never agreeing: the budget ends it
    std::shared_ptr<int> alive;

    bool operator<(const Counted& other) const {
      return cost != other.cost ? cost < other.cost : number < other.number;
    }
  };
  const auto alive = std::make_shared<int>(0);
  RunLedger<Counted> ledger(2);
  std::mt19937 costs(3);
  std::vector<Counted> late;
  std::size_t most_held = 0;
  for (unsigned number = 0; number < 100'000; ++number) {
    Counted run{number, static_cast<std::int64_t>(costs() % 1'000'000), 1, false, alive};
    if (number % 5 == 0) {
      late.push_back(std::move(run));
    } else {
      ledger.Take(std::move(run));
    }
    if (late.size() == 8) {
      for (Counted& r : late) ledger.Take(std::move(r));
      late.clear();
    }
    most_held = std::max(most_held, static_cast<std::size_t>(alive.use_count() - 1));
  }
  EXPECT_LT(most_held, 64u);
  EXPECT_EQ(ledger.Finish().runs, 100'000u - late.size());
}

}  // namespace
}  // namespace homofon::attack
