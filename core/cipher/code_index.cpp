// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/code_index.h"

namespace homofon {

// Walks the code table row by row, giving each distinct three-character code one entry that
// gathers the symbols of all its cells.
CodeIndex::CodeIndex(const Alphabet& alphabet, const CodeTable& code_table) {
  for (int row = 1; row <= kSymbolRows; ++row) {
    for (int column = 1; column <= kCodeColumns; ++column) {
      const Text& code = code_table[row][column];
      if (code.size() != 3 || !Fits(code[0], code[1], code[2])) continue;
      const std::uint64_t key = Pack(code[0], code[1], code[2]);
      Slot& slot = slots_[SlotFor(key)];
      if (slot.key == kEmpty) {
        slot.key = key;
        symbols_.emplace_back();
        // Taken after the append, so entries start at 1 and 0 can mean no match.
        slot.entry = symbols_.size();
      }
      symbols_[slot.entry - 1] += alphabet[row];
    }
  }
}

}  // namespace homofon
