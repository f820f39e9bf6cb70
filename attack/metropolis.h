// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "core/platform/seeded_random.h"

namespace homofon::attack {

// A run's generator: seeded by the search's seed and the run's number, so
// that a run can be made again, alone, on any thread and any system.
using Generator = SeededRandom;
inline Generator RunGenerator(std::uint64_t seed, unsigned run) {
  return Generator(seed * 0x9E3779B97F4A7C15 + run);
}

// How many moves pass between looks at the clock, the progress counter and
// the other runs.
inline constexpr std::uint64_t kMovesPerCheck = 4096;

// The uniform draw of an acceptance, by its index below kUniformSteps.
inline constexpr int kUniformSteps = 4096;

// -ln(u) * 256 for u = (i + 0.5) / kUniformSteps, made without the C
// library's logarithm, so that every platform has the same table.
const std::array<std::uint32_t, kUniformSteps>& NegativeLogTable();

// The Metropolis rule in integers: a move that raises the cost by `delta`
// is kept with probability exp(-delta / T), that is when delta < T (-ln u).
// A key shape keeps its temperatures in 1/`steps` of its cost's unit, fine
// enough that a cooling schedule falls smoothly.
class Metropolis {
 public:
  explicit Metropolis(std::int64_t steps) : steps_(steps), negative_log_(NegativeLogTable().data()) {}

  bool Accepts(std::int64_t delta, std::int64_t temperature, std::uint32_t u) const {
    return delta <= 0 || delta * 256 * steps_ < temperature * negative_log_[u];
  }
  // -ln(u) * 256, for rules of the same kind (the exchange of replicas).
  std::uint32_t NegativeLog(std::uint32_t u) const { return negative_log_[u]; }

 private:
  std::int64_t steps_;
  const std::uint32_t* negative_log_;
};

}  // namespace homofon::attack
