// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/input/without_symbols.h"

namespace homofon::attack {

namespace {

// Copies a cipher without the marked symbols, in two passes: first the counts and total are
// lowered, then the stretches are filtered and their starts moved back. Line breaks always stay,
// and symbols past the end of the mask count as kept.
bool Dropped(const std::vector<bool>& dropped, std::uint32_t symbol) {
  return symbol != kLineBreak && symbol < dropped.size() && dropped[symbol];
}

}  // namespace

Cipher WithoutSymbols(const Cipher& cipher, const std::vector<bool>& dropped) {
  Cipher kept;
  kept.symbols = cipher.symbols;
  kept.counts = cipher.counts;
  kept.total = cipher.total;
  for (std::size_t s = 0; s < kept.counts.size() && s < dropped.size(); ++s) {
    if (!dropped[s]) continue;
    // Subtract before clearing: with counts 5 and 3, dropping the second leaves a total of 5 and
    // counts 5 and 0.
    kept.total -= kept.counts[s];
    kept.counts[s] = 0;
  }
  std::uint64_t dropped_before = 0;
  for (std::size_t k = 0; k < cipher.stretches.size(); ++k) {
    std::vector<std::uint32_t> stretch;
    std::uint64_t dropped_here = 0;
    for (const std::uint32_t symbol : cipher.stretches[k]) {
      if (Dropped(dropped, symbol)) {
        ++dropped_here;
      } else {
        stretch.push_back(symbol);
      }
    }
    kept.stretches.push_back(std::move(stretch));
    if (k < cipher.starts.size()) {
      // If the first stretch lost 20 symbols, a piece that began at 100 now begins at 80. The
      // places are unsigned, so a smaller start is held at 0 rather than wrapping.
      kept.starts.push_back(cipher.starts[k] >= dropped_before ? cipher.starts[k] - dropped_before
                                                               : 0);
    }
    // The pieces stand beyond the start, each after all that it dropped.
    if (k == 0) dropped_before = dropped_here;
  }
  return kept;
}

}  // namespace homofon::attack
