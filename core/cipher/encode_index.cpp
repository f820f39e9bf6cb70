// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/encode_index.h"

namespace homofon {

// Gives each distinct one-character alphabet entry a slot, walking the rows upwards so that equal
// entries share one slot whose rows ascend.
EncodeIndex::EncodeIndex(const Alphabet& alphabet) {
  rows_of_slot_.emplace_back();  // slot 0: no match
  symbol_of_slot_.push_back(0);
  for (int row = 1; row <= kSymbolRows; ++row) {
    if (alphabet[row].size() != 1) continue;  // only a one-character entry can match
    rows_of_slot_[SlotFor(alphabet[row][0])].push_back(row);
  }
}

std::uint8_t EncodeIndex::SlotFor(char32_t symbol) {
  std::uint8_t& slot = symbol < kBasicPlane ? basic_plane_slots_[symbol] : other_slots_[symbol];
  if (slot == 0) {
    // Both vectors grow together, so their size before the push is the new slot's index in each: 1
    // for the first symbol.
    slot = static_cast<std::uint8_t>(rows_of_slot_.size());
    rows_of_slot_.emplace_back();
    symbol_of_slot_.push_back(symbol);
  }
  return slot;
}

}  // namespace homofon
