// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/key/code_tables.h"

namespace homofon {

// The alphabet seen from the encoder: each character that equals one or more
// entries has a slot, and a slot the rows it equals. Finding a character's
// slot is a lookup in a small array: the plain way, 94 comparisons for every
// character, is what made a large text slow.
class EncodeIndex {
 public:
  explicit EncodeIndex(const Alphabet& alphabet);

  // 0 when `c` matches no row, otherwise its slot, from 1 to SlotCount().
  std::uint8_t SlotOf(char32_t c) const {
    if (c < kBasicPlane) return basic_plane_slots_[c];
    const auto found = other_slots_.find(c);
    return found == other_slots_.end() ? 0 : found->second;
  }
  std::uint8_t SlotCount() const { return static_cast<std::uint8_t>(rows_of_slot_.size() - 1); }
  // The character a slot stands for.
  char32_t SymbolOf(std::uint8_t slot) const { return symbol_of_slot_[slot]; }
  // The rows that a slot's character equals, in ascending order: one draw and
  // one code for each.
  const std::vector<int>& RowsOf(std::uint8_t slot) const { return rows_of_slot_[slot]; }

  static constexpr char32_t kBasicPlane = 0x10000;

 private:
  std::uint8_t SlotFor(char32_t symbol);

  std::vector<std::uint8_t> basic_plane_slots_ = std::vector<std::uint8_t>(kBasicPlane);
  std::unordered_map<char32_t, std::uint8_t> other_slots_;
  std::vector<std::vector<int>> rows_of_slot_;
  std::vector<char32_t> symbol_of_slot_;
};

}  // namespace homofon
