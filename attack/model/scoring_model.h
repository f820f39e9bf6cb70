// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "attack/model/language_model.h"
#include "core/key/code_tables.h"

namespace homofon::attack {

// Symbols as the search numbers them: 0 to 93 for alphabet rows 1 to 94, and
// kLineEnd between lines.
inline constexpr int kLineEnd = kSymbolRows;
inline constexpr int kSymbolsWithLineEnd = kSymbolRows + 1;

// A language model laid out for one alphabet: the cost of a symbol after the
// ones before it as small-table look-ups added up into an index of each of
// the model's two tables, so that the inner loop of the search has no
// multiplication and touches only memory it needs. The two tables are the
// full one and the folded one of five, where the model has it, or of four.
class ScoringModel {
 public:
  // Each row of `alphabet` takes the model character equal to it; a symbol
  // the model does not know (several characters, or one it was not trained
  // on) scores as an unknown mark.
  ScoringModel(const LanguageModel& model, const Alphabet& alphabet);

  // The cost of the symbol at `s[0]` after `s[-4]` to `s[-1]`.
  std::uint32_t CostAt(const std::uint8_t* s) const {
    const std::uint32_t full = full_costs_[full_place_[2][s[-2]] + full_place_[1][s[-1]] + s[0]];
    if (five_) {
      // In 1/80 of a bit, the unit that both tables' costs make whole: the
      // five's are sixteenths, the full table's tenths.
      const std::uint32_t five = five_[folded_place_[4][s[-4]] + folded_place_[3][s[-3]] +
                                       folded_place_[2][s[-2]] + folded_place_[1][s[-1]] +
                                       folded_place_[0][s[0]]];
      return 5 * five + 8 * full;
    }
    const std::uint32_t folded = folded_costs_[folded_place_[3][s[-3]] + folded_place_[2][s[-2]] +
                                               folded_place_[1][s[-1]] + folded_place_[0][s[0]]];
    return folded + full;
  }
  // How many symbols a cost looks at, the scored one and those before it.
  static constexpr int kWindow = 5;

  // How often each symbol (0 to 93) occurs in the model's training text.
  const std::array<std::uint32_t, kSymbolRows>& Frequencies() const { return frequencies_; }
  // The cost per character that held-out text of the language scores, in
  // bits.
  double ExpectedBitsPerCharacter() const { return expected_bits_; }
  // A cost in bits, the mean of the two tables': what CostAt adds up is in
  // units of this.
  double Bits(std::uint64_t cost) const { return static_cast<double>(cost) / (2 * units_per_bit_); }
  // How many of CostAt's units make a bit of one table's cost: its
  // temperatures are in these too.
  std::uint32_t UnitsPerBit() const { return units_per_bit_; }

 private:
  std::vector<std::uint8_t> folded_costs_;
  const std::uint8_t* five_ = nullptr;  // the model's own table, where it has one
  std::uint32_t units_per_bit_ = kCostScale;
  std::vector<std::uint8_t> full_costs_;  // re-indexed by symbol: radix kSymbolsWithLineEnd
  // [k][symbol]: the symbol's share of a table index when it stands k places
  // before the scored one.
  std::array<std::array<std::uint32_t, kSymbolsWithLineEnd>, 5> folded_place_{};
  std::array<std::array<std::uint32_t, kSymbolsWithLineEnd>, 3> full_place_{};
  std::array<std::uint32_t, kSymbolRows> frequencies_{};
  double expected_bits_ = 0;
};

}  // namespace homofon::attack
