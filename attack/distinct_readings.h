// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace homofon::attack {

// The cheapest readings of a search that differ from each other in at least
// a tenth of the places, gathered from its runs in the order of their
// numbers, as the run ledger counts them, so that a seed gives the same ones
// on any number of threads. Two readings that differ in fewer places are one
// reading, the cheaper standing for both.
//
// It keeps the readings of the few it has chosen and of runs that ended
// beyond one still going, but none that the chosen ones already beat.
//
// `Result` has `number` and `reading`, and orders by cost, then number.
template <typename Result>
class DistinctReadings {
 public:
  // At most `wanted` readings; `weight` by cipher symbol: its places.
  DistinctReadings(unsigned wanted, std::vector<std::uint64_t> weight)
      : wanted_(std::max(wanted, 1u)), weight_(std::move(weight)) {
    for (const std::uint64_t w : weight_) total_ += w;
  }

  // A run that ended.
  void Take(const Result& result) {
    if (Full() && kept_.back() < result) return;
    pending_.emplace(result.number, result);
  }

  // Runs 0 to `runs` - 1 have ended and count, in that order.
  void Count(unsigned runs) {
    for (; counted_ < runs; ++counted_) {
      const auto found = pending_.find(counted_);
      if (found == pending_.end()) continue;  // beaten before it was counted
      Join(std::move(found->second));
      pending_.erase(found);
    }
    if (Full())
      std::erase_if(pending_, [&](const auto& entry) { return kept_.back() < entry.second; });
  }

  // The readings, cheapest first, of the runs counted; with `every_run`, of
  // every run taken (a budget that ran out counts them all).
  std::vector<Result> Finish(bool every_run) {
    if (every_run) {
      for (auto& [number, result] : pending_) Join(std::move(result));
      pending_.clear();
    }
    return std::move(kept_);
  }

 private:
  bool Full() const { return kept_.size() >= wanted_; }

  // Whether `a` and `b` read at least a tenth of the places differently.
  bool Distinct(const std::vector<int>& a, const std::vector<int>& b) const {
    std::uint64_t differ = 0;
    for (std::size_t s = 0; s < weight_.size() && s < a.size() && s < b.size(); ++s) {
      if (a[s] != b[s]) differ += weight_[s];
    }
    return differ * 10 >= total_;
  }

  void Join(Result result) {
    const auto at = std::lower_bound(kept_.begin(), kept_.end(), result);
    for (auto cheaper = kept_.begin(); cheaper != at; ++cheaper) {
      if (!Distinct(cheaper->reading, result.reading)) return;
    }
    const auto first_dearer = kept_.insert(at, std::move(result));
    const std::vector<int>& joined = first_dearer->reading;
    const auto gone = std::remove_if(first_dearer + 1, kept_.end(), [&](const Result& dearer) {
      return !Distinct(dearer.reading, joined);
    });
    kept_.erase(gone, kept_.end());
    if (kept_.size() > wanted_) kept_.resize(wanted_);
  }

  unsigned wanted_;
  std::vector<std::uint64_t> weight_;
  std::uint64_t total_ = 0;
  unsigned counted_ = 0;
  std::vector<Result> kept_;            // cheapest first
  std::map<unsigned, Result> pending_;  // ended, not counted yet
};

}  // namespace homofon::attack
