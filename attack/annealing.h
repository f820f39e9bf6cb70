// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "attack/metropolis.h"

// What the annealing of every key shape shares: its schedule, its looks at
// the clock, where a run moves its crib, and how often a text repeats.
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

// Whether move `move` of `moves` moves the crib, and if so moves it, kept as
// an annealing move is kept at `temperature`: at half and three quarters of
// the run to the place the reading fits best (drawn at random, the crib's
// true place is one of thousands where a short crib fits in a long text;
// the reading by now tells which fits it best), and now and then to a place
// drawn at random.
template <class Run, class Placement>
bool MovedCrib(Run& run, const std::vector<Placement>& placements, std::uint64_t move,
               std::uint64_t moves, std::int64_t temperature, Generator& generator) {
  if (placements.size() <= 1) return false;
  if (move == moves / 2 || move == moves / 4 * 3) {
    run.MoveCrib(run.BestPlacement(), temperature, generator.Below(kUniformSteps));
    return true;
  }
  if (generator.Below(1024) != 0) return false;
  const std::uint32_t u = generator.Below(kUniformSteps);
  run.MoveCrib(placements[generator.Below(static_cast<std::uint32_t>(placements.size()))],
               temperature, u);
  return true;
}

// The placement whose symbols `read_as` (by cipher symbol) reads most as the
// crib; the first of equals.
template <class Placement, class Reading>
const Placement& BestPlacement(const std::vector<Placement>& placements,
                               const std::vector<int>& crib, const Reading& read_as) {
  const Placement* best = &placements.front();
  std::size_t best_matches = 0;
  for (const Placement& placement : placements) {
    std::size_t matches = 0;
    for (std::size_t i = 0; i < crib.size(); ++i) {
      matches += static_cast<int>(read_as[placement[i]]) == crib[i];
    }
    if (matches > best_matches) {
      best = &placement;
      best_matches = matches;
    }
  }
  return *best;
}

}  // namespace homofon::attack
