/*
 * Gives each distinct one-character alphabet entry a slot number and gathers its rows, codes and
 * longest output under it, noting whether the key is simple.
 */
#include "core/encode_index.h"

#include <algorithm>

namespace homofon {

EncodeIndex::EncodeIndex(const Alphabet& alphabet, const CodeTable& code_table) {
  rows_of_slot_.emplace_back();  // slot 0: no match
  simple_ = true;
  for (int row = 1; row <= kSymbolRows; ++row) {
    if (alphabet[row].size() != 1) continue;  // only a one-character entry can match
    const std::uint8_t slot = SlotFor(alphabet[row][0]);
    rows_of_slot_[slot].push_back(row);
    std::size_t longest_code = 0;
    for (int column = 1; column <= kCodeColumns; ++column) {
      const Text& code = code_table[row][column];
      longest_code = std::max(longest_code, code.size());
      if (code.size() == 3) {
        std::copy(code.begin(), code.end(), three_[slot][column - 1].begin());
      } else {
        simple_ = false;
      }
    }
    // A character draws one code from every row it equals, so the longest codes add up: rows with
    // longest codes of 3 and 5 need room for 8.
    longest_output_[slot] += longest_code;
    simple_ = simple_ && rows_of_slot_[slot].size() == 1;
  }
}

std::uint8_t EncodeIndex::SlotFor(char32_t symbol) {
  std::uint8_t& slot = symbol < kBasicPlane ? basic_plane_slots_[symbol] : other_slots_[symbol];
  if (slot == 0) {
    // Slot 0 is taken before any symbol comes, so the first one gets 1.
    slot = static_cast<std::uint8_t>(rows_of_slot_.size());
    rows_of_slot_.emplace_back();
  }
  return slot;
}

}  // namespace homofon
