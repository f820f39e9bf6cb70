// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/key/code_tables.h"

namespace homofon {

// A group of three characters to the alphabet entries of the cells whose code
// equals it, already joined in cell order. Only three-character codes can
// equal a group. An open-addressing table: at most 282 keys in 1,024 slots, so
// a probe almost always ends at its first slot.
class CodeIndex {
 public:
  CodeIndex(const Alphabet& alphabet, const CodeTable& code_table);

  // Three characters as one key; 21 bits each hold any code point. Characters
  // past the code point range have no key (see Fits).
  static std::uint64_t Pack(char32_t first, char32_t second, char32_t third) {
    return (static_cast<std::uint64_t>(first & 0x1FFFFF) << 42) |
           (static_cast<std::uint64_t>(second & 0x1FFFFF) << 21) |
           static_cast<std::uint64_t>(third & 0x1FFFFF);
  }
  // Values past the code point range would alias once packed.
  static bool Fits(char32_t first, char32_t second, char32_t third) {
    return (first | second | third) <= 0x1FFFFF;
  }

  // The entry of the group with this key, numbered from 1 in the order the
  // codes first appear in the table, or 0 when it equals no code.
  std::size_t EntryOf(std::uint64_t key) const {
    const Slot& slot = slots_[SlotFor(key)];
    return slot.key == key ? slot.entry : 0;
  }
  // The joined symbols of an entry from EntryOf (1 to EntryCount()).
  const Text& Symbols(std::size_t entry) const { return symbols_[entry - 1]; }
  std::size_t EntryCount() const { return symbols_.size(); }

 private:
  static constexpr std::uint64_t kEmpty = UINT64_MAX;  // no packed group has all 64 bits set
  static constexpr int kSlotBits = 10;

  struct Slot {
    std::uint64_t key = kEmpty;
    std::size_t entry = 0;
  };

  // The slot that holds `key`, or the empty one where it would go.
  std::size_t SlotFor(std::uint64_t key) const {
    std::size_t i = (key * 0x9E3779B97F4A7C15) >> (64 - kSlotBits);
    while (slots_[i].key != kEmpty && slots_[i].key != key) i = (i + 1) & (slots_.size() - 1);
    return i;
  }

  std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << kSlotBits);
  std::vector<Text> symbols_;
};

}  // namespace homofon
