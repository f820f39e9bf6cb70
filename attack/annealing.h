// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "attack/metropolis.h"

// What the annealing of every key shape shares: its schedule, its looks at
// the clock, the order its crib's places are tried in, and how often a text
// repeats.
namespace homofon::attack {

// How often a window stands in the text on average, rounded, from each
// distinct window's `weight` (its places): 1 for prose, k for a text given k
// times over. A move's change of cost grows with it, and the temperatures
// with it, so that a text given twice reads as once.
inline std::uint32_t RepeatsOf(const std::vector<std::uint32_t>& weight) {
  if (weight.empty()) return 1;
  std::uint64_t places = 0;
  for (const std::uint32_t w : weight) places += w;
  return static_cast<std::uint32_t>(
      std::max<std::uint64_t>((places + weight.size() / 2) / weight.size(), 1));
}

// The temperature of a run's move: falling in a straight line from `high`
// to nothing over `moves` moves, or with `steady`, held there.
class Schedule {
 public:
  Schedule(std::int64_t high, std::uint64_t moves, bool steady)
      : high_(high), moves_(static_cast<std::int64_t>(moves)), steady_(steady) {}
  std::int64_t At(std::uint64_t move) const {
    return steady_ ? high_ : high_ * (moves_ - static_cast<std::int64_t>(move)) / moves_;
  }

 private:
  std::int64_t high_;
  std::int64_t moves_;
  bool steady_;
};

// Every kMovesPerCheck moves, move `move` adds `progress` to `moves_done`
// and looks whether the run is to end: the search stopped, or its deadline
// came.
inline bool TimeToEnd(std::uint64_t move, std::atomic<std::uint64_t>* moves_done,
                      std::uint64_t progress, const std::atomic<bool>& stop,
                      std::optional<std::chrono::steady_clock::time_point> deadline) {
  if (move % kMovesPerCheck != kMovesPerCheck - 1) return false;
  if (moves_done) moves_done->fetch_add(progress, std::memory_order_relaxed);
  if (stop.load(std::memory_order_relaxed)) return true;
  return deadline && std::chrono::steady_clock::now() >= *deadline;
}

// How many of the crib's symbols `read_as` (by cipher symbol) reads as the
// crib at `placement`: the places a reading without the crib fits it best
// are tried first.
template <class Placement, class Reading>
std::size_t CribMatches(const Placement& placement, const std::vector<int>& crib,
                        const Reading& read_as) {
  std::size_t matches = 0;
  for (std::size_t i = 0; i < crib.size(); ++i) {
    const std::size_t symbol = placement[i];
    matches += symbol < read_as.size() && static_cast<int>(read_as[symbol]) == crib[i];
  }
  return matches;
}

// The crib's places in the order they are tried: with `order`, a reading,
// those it reads most as the crib first, the text's order among equals.
// Each place of `places` goes with its placement.
template <class Placement>
void OrderPlacements(std::vector<Placement>& placements, std::vector<std::uint64_t>& places,
                     const std::vector<int>& crib, const std::vector<int>& order) {
  if (order.empty()) return;
  std::vector<std::size_t> rank(placements.size());
  std::vector<std::size_t> matches(placements.size());
  for (std::size_t p = 0; p < placements.size(); ++p) {
    rank[p] = p;
    matches[p] = CribMatches(placements[p], crib, order);
  }
  std::stable_sort(rank.begin(), rank.end(),
                   [&](std::size_t a, std::size_t b) { return matches[a] > matches[b]; });
  std::vector<Placement> sorted;
  std::vector<std::uint64_t> sorted_places;
  for (const std::size_t p : rank) {
    sorted.push_back(std::move(placements[p]));
    sorted_places.push_back(places[p]);
  }
  placements = std::move(sorted);
  places = std::move(sorted_places);
}

// The place of the text (from 0, line ends aside) where stretch `k` of
// `starts` begins; kUnknownPlace for a piece whose place was not kept.
inline constexpr std::uint64_t kUnknownPlace = UINT64_MAX;
inline std::uint64_t StretchStart(const std::vector<std::uint64_t>& starts, std::size_t k) {
  if (k < starts.size()) return starts[k];
  return k == 0 ? 0 : kUnknownPlace;
}

}  // namespace homofon::attack
