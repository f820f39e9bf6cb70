// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/metropolis.h"

#include "attack/model/exact_log.h"

namespace homofon::attack {

// Builds the table once, on the first call, and hands out the same one afterwards.
const std::array<std::uint32_t, kUniformSteps>& NegativeLogTable() {
  static const std::array<std::uint32_t, kUniformSteps> table = [] {
    std::array<std::uint32_t, kUniformSteps> t{};
    constexpr double kLn2 = 0.69314718055994530942;
    for (int i = 0; i < kUniformSteps; ++i) {
      // The half step keeps u above 0, where the logarithm has no value: entry 0 has u = 1/8192
      // and comes out as 2307.
      const double u = (i + 0.5) / kUniformSteps;
      t[i] = static_cast<std::uint32_t>(-ExactLog2(u) * kLn2 * 256.0 + 0.5);
    }
    return t;
  }();
  return table;
}

}  // namespace homofon::attack
