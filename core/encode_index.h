#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/code_tables.h"

namespace homofon {

// Everything an encoder needs to know about the tables, laid out so that the
// work for one character is a lookup in a small array: the plain way, 94
// comparisons for every character, is what made a large text slow. Shared by
// the line-list encoder and the byte stream.
class EncodeIndex {
 public:
  EncodeIndex(const Alphabet& alphabet, const CodeTable& code_table);

  // Every character matches at most one row and every code it can give has
  // three characters: the usual key, which takes the fast path.
  bool Simple() const { return simple_; }

  // 0 when `c` matches no row; in a simple key, the slot stands for its one row.
  std::uint8_t SlotOf(char32_t c) const {
    return c < kBasicPlane ? basic_plane_slots_[c] : SlotBeyondBasicPlane(c);
  }
  // SlotOf for a character at or above kBasicPlane.
  std::uint8_t SlotBeyondBasicPlane(char32_t c) const {
    const auto found = other_slots_.find(c);
    return found == other_slots_.end() ? 0 : found->second;
  }

  // The rows that a slot's character equals, in ascending order: one draw and
  // one code for each.
  const std::vector<int>& RowsOf(std::uint8_t slot) const { return rows_of_slot_[slot]; }
  // The most characters the codes of a slot can add for one character.
  std::size_t LongestOutput(std::uint8_t slot) const { return longest_output_[slot]; }

  static constexpr char32_t kBasicPlane = 0x10000;
  // A simple key's codes, each padded to four characters (the fourth a zero)
  // so that the encoder moves one as a single 16-byte unit.
  using PaddedCodes = std::array<std::array<char32_t, 4>, kCodeColumns>;

  // The slots of the characters below kBasicPlane, by character.
  const std::uint8_t* BasicPlaneSlots() const { return basic_plane_slots_.data(); }
  // A simple key's codes by slot.
  const PaddedCodes* CodesBySlot() const { return three_.data(); }

 private:
  static constexpr std::size_t kSlots = kSymbolRows + 1;  // at most 94 symbols, and slot 0

  std::uint8_t SlotFor(char32_t symbol);

  bool simple_ = true;
  std::vector<std::uint8_t> basic_plane_slots_ = std::vector<std::uint8_t>(kBasicPlane);
  std::unordered_map<char32_t, std::uint8_t> other_slots_;
  std::vector<std::vector<int>> rows_of_slot_;
  std::array<std::size_t, kSlots> longest_output_{};
  // Slot 0 holds a dummy that is written past the end of the output and never
  // counted.
  std::array<PaddedCodes, kSlots> three_{};
};

}  // namespace homofon
