// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace homofon::attack {

// The distinct symbols of a cipher, numbered from 0 in order of first
// appearance. Each symbol's bytes are held once: the table of numbers looks
// into the list of symbols, so that a text of a million distinct tokens does
// not keep two copies of them.
class SymbolIndex {
 public:
  SymbolIndex() = default;
  // The index of `symbols`, numbered in their order (they are distinct),
  // which it looks into where they stand: they must outlive it, and it
  // takes no more (Add is for an index of its own).
  explicit SymbolIndex(const std::vector<std::string>& symbols);
  explicit SymbolIndex(std::vector<std::string>&& symbols) = delete;

  // The number of `symbol`, and whether it is new (numbered next).
  std::pair<std::uint32_t, bool> Add(std::string_view symbol);
  std::optional<std::uint32_t> Find(std::string_view symbol) const;

  std::size_t Size() const { return List().size(); }
  // The bytes of all distinct symbols together.
  std::size_t Bytes() const { return bytes_; }
  std::vector<std::string> TakeSymbols();

 private:
  // The slot that holds `symbol`, or the empty slot where it would go.
  std::size_t SlotOf(std::string_view symbol, std::uint64_t hash) const;
  void Grow();
  const std::vector<std::string>& List() const { return borrowed_ ? *borrowed_ : symbols_; }

  std::vector<std::string> symbols_;
  const std::vector<std::string>* borrowed_ = nullptr;
  std::vector<std::uint32_t> slots_;  // a symbol's number plus one; 0 for an empty slot
  std::size_t bytes_ = 0;
};

}  // namespace homofon::attack
