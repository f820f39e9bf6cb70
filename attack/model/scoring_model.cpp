// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/model/scoring_model.h"

namespace homofon::attack {

// Lays a trained model out for one alphabet, so that scoring a symbol later takes only additions
// and look-ups. Each search symbol is first matched to a model character, and from that follow its
// class, its shares of the folded index and its frequency. The full table is then rewritten by
// symbol, and the expected cost is the mean of the two tables' in bits.
ScoringModel::ScoringModel(const LanguageModel& model, const Alphabet& alphabet)
    : folded_costs_(model.folded_costs) {
  const std::size_t radix = model.Radix();
  const std::uint32_t k = model.class_count;
  // The model character of each search symbol: 0 for the line end, C + 1
  // for a symbol the model does not know.
  std::array<std::size_t, kSymbolsWithLineEnd> character{};
  for (int row = 1; row <= kSymbolRows; ++row) {
    character[row - 1] = radix - 1;
    if (alphabet[row].size() != 1) continue;
    for (std::size_t c = 0; c < model.characters.size(); ++c) {
      if (model.characters[c] == alphabet[row][0]) character[row - 1] = c + 1;
    }
  }
  character[kLineEnd] = 0;

  for (int s = 0; s < kSymbolsWithLineEnd; ++s) {
    const std::uint32_t cls = model.class_of[character[s]];
    folded_place_[0][s] = cls;
    folded_place_[1][s] = cls * k;
    folded_place_[2][s] = cls * k * k;
    folded_place_[3][s] = cls * k * k * k;
    folded_place_[4][s] = cls * k * k * k * k;
    // These shares must add up to the index the full table is filled by below: with 95 symbols, 1
    // then 2 then 3 gives 9025 + 190 + 3 = 9218.
    full_place_[1][s] = static_cast<std::uint32_t>(s) * kSymbolsWithLineEnd;
    full_place_[2][s] = static_cast<std::uint32_t>(s) * kSymbolsWithLineEnd * kSymbolsWithLineEnd;
    if (s < kSymbolRows) frequencies_[s] = model.counts[character[s]];
  }
  full_costs_.resize(std::size_t{kSymbolsWithLineEnd} * kSymbolsWithLineEnd * kSymbolsWithLineEnd);
  for (int a = 0; a < kSymbolsWithLineEnd; ++a) {
    for (int b = 0; b < kSymbolsWithLineEnd; ++b) {
      for (int c = 0; c < kSymbolsWithLineEnd; ++c) {
        full_costs_[(a * kSymbolsWithLineEnd + b) * kSymbolsWithLineEnd + c] =
            model.full_costs[(character[a] * radix + character[b]) * radix + character[c]];
      }
    }
  }
  const double full_bits = model.expected_full_cost / 256.0 / kCostScale;
  if (model.HasFoldedFive()) {
    // Points into the model instead of copying, so a model with this table must outlive the
    // object.
    five_ = model.folded_five.costs.data();
    units_per_bit_ = 80;
    expected_bits_ =
        (model.folded_five.expected_cost / 256.0 / kLetterCostScale + full_bits) / 2;
  } else {
    expected_bits_ = (model.expected_folded_cost / 256.0 / kCostScale + full_bits) / 2;
  }
}

}  // namespace homofon::attack
