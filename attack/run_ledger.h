// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace homofon::attack {

// What a search keeps of its runs as they end, in whatever order its threads
// end them: a few numbers for each, and the readings only of those that may
// yet be chosen or compared with the chosen one. Runs count in the order of
// their numbers, so that a seed reads the same on any number of threads: the
// search is decided once the first runs to have ended, from run 0 on without
// a gap, include `agreeing` whole ones at the cheapest cost among them.
//
// Memory stays bounded however many runs a time budget allows: the readings
// of the two best runs counted so far, and of those ended beyond a run still
// going that are better than both.
//
// `Result` has `number`, `cost`, `moves`, `whole` (it ran all its moves),
// and orders by cost, then number.
template <typename Result>
class RunLedger {
 public:
  explicit RunLedger(unsigned agreeing) : agreeing_(std::max(agreeing, 1u)) {}

  // Takes a run that ended; true when that decided the search.
  bool Take(Result result) {
    const unsigned number = result.number;
    if (ended_.size() <= number) ended_.resize(number + 1);
    ended_[number] = Summary{result.cost, result.moves, result.whole};
    pending_.emplace(number, std::move(result));
    const bool undecided = !decided_;
    while (!decided_ && counted_ < ended_.size() && ended_[counted_]) Count(counted_++);
    // A run ended beyond the counted ones that two counted runs beat can
    // never be chosen nor come second.
    if (best_.size() == 2) {
      std::erase_if(pending_, [&](const auto& entry) { return best_[1] < entry.second; });
    }
    return undecided && decided_;
  }

  bool Decided() const { return decided_.has_value(); }

  struct Outcome {
    std::vector<Result> best;  // the chosen run, then the second best, if any
    unsigned runs = 0;         // the runs chosen from
    std::uint64_t moves = 0;   // their moves, all together
  };
  // The runs chosen from: the first ones, once decided; without that (a
  // budget ran out, or every planned run ended), every run that ended.
  Outcome Finish() {
    Outcome outcome;
    std::vector<Result> candidates = std::move(best_);
    if (!decided_) {
      for (auto& [number, result] : pending_) candidates.push_back(std::move(result));
    }
    std::sort(candidates.begin(), candidates.end());
    if (candidates.size() > 2) candidates.resize(2);
    outcome.best = std::move(candidates);
    const std::size_t chosen = decided_.value_or(static_cast<unsigned>(ended_.size()));
    for (std::size_t n = 0; n < chosen && n < ended_.size(); ++n) {
      if (!ended_[n]) continue;
      ++outcome.runs;
      outcome.moves += ended_[n]->moves;
    }
    return outcome;
  }

 private:
  using Cost = decltype(Result::cost);
  struct Summary {
    Cost cost;
    std::uint64_t moves = 0;
    bool whole = false;
  };

  // Run `number`, ended, joins the counted ones.
  void Count(unsigned number) {
    const Summary& summary = *ended_[number];
    if (summary.cost < best_cost_) {
      best_cost_ = summary.cost;
      at_best_ = 0;
    }
    if (summary.cost == best_cost_ && summary.whole) ++at_best_;
    if (at_best_ >= agreeing_) decided_ = number + 1;
    const auto found = pending_.find(number);
    if (found == pending_.end()) return;  // two counted runs beat it
    best_.push_back(std::move(found->second));
    pending_.erase(found);
    std::sort(best_.begin(), best_.end());
    if (best_.size() > 2) best_.pop_back();
  }

  unsigned agreeing_;
  std::vector<std::optional<Summary>> ended_;  // by number
  unsigned counted_ = 0;                       // runs 0 to this have ended
  std::optional<unsigned> decided_;            // the runs the reading is chosen from
  Cost best_cost_ = std::numeric_limits<Cost>::max();
  unsigned at_best_ = 0;  // counted whole runs at best_cost_
  std::vector<Result> best_;               // the two best counted runs, best first
  std::map<unsigned, Result> pending_;     // ended, not counted, perhaps better
};

}  // namespace homofon::attack
