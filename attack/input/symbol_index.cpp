// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/input/symbol_index.h"

namespace homofon::attack {

namespace {

// Numbers distinct strings through an open-addressed hash table. Slots hold only a number plus
// one, so a lookup hashes the string, walks the slots and compares against the list, which is
// either the index's own or a borrowed one. Add and Find share that walk, and it ends only because
// the table always keeps empty slots.
std::uint64_t HashOf(std::string_view symbol) {
  // FNV-1a, then mixed: most symbols are one or two bytes, and the table
  // takes its slot from the low bits.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : symbol) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ULL;
  }
  hash ^= hash >> 29;
  hash *= 0xbf58476d1ce4e5b9ULL;
  return hash ^ (hash >> 32);
}

}  // namespace

SymbolIndex::SymbolIndex(const std::vector<std::string>& symbols) : borrowed_(&symbols) {
  std::size_t size = 64;
  while (size < symbols.size() * 2) size *= 2;
  // The size stays a power of two, as SlotOf masks with it, and at least twice the list: 33
  // symbols get 128 slots.
  slots_.assign(size, 0);
  for (std::uint32_t n = 0; n < symbols.size(); ++n) {
    slots_[SlotOf(symbols[n], HashOf(symbols[n]))] = n + 1;
    bytes_ += symbols[n].size();
  }
}

std::size_t SymbolIndex::SlotOf(std::string_view symbol, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  // Linear probing, wrapping at the end of the table. Nothing is ever removed singly, so the first
  // empty slot proves the symbol absent.
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = slots_[slot];
    if (held == 0 || List()[held - 1] == symbol) return slot;
  }
}

void SymbolIndex::Grow() {
  // At most half full, so that a search for a new symbol ends soon.
  std::vector<std::uint32_t> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, 0);
  for (const std::uint32_t held : old) {
    // The mask has changed, so each number must be placed anew; its value stays the same.
    if (held != 0) slots_[SlotOf(symbols_[held - 1], HashOf(symbols_[held - 1]))] = held;
  }
}

std::pair<std::uint32_t, bool> SymbolIndex::Add(std::string_view symbol) {
  if (borrowed_) return {Find(symbol).value_or(UINT32_MAX), false};
  // Growing comes before the search, since it moves the slots. The 33rd symbol turns 64 slots into
  // 128.
  if ((symbols_.size() + 1) * 2 > slots_.size()) Grow();
  const std::size_t slot = SlotOf(symbol, HashOf(symbol));
  if (slots_[slot] != 0) return {slots_[slot] - 1, false};
  symbols_.emplace_back(symbol);
  bytes_ += symbol.size();
  slots_[slot] = static_cast<std::uint32_t>(symbols_.size());
  return {static_cast<std::uint32_t>(symbols_.size() - 1), true};
}

std::optional<std::uint32_t> SymbolIndex::Find(std::string_view symbol) const {
  // Before the first Add there are no slots, and SlotOf's mask would wrap round.
  if (slots_.empty()) return std::nullopt;
  const std::uint32_t held = slots_[SlotOf(symbol, HashOf(symbol))];
  if (held == 0) return std::nullopt;
  return held - 1;
}

std::vector<std::string> SymbolIndex::TakeSymbols() {
  slots_.clear();
  bytes_ = 0;
  return std::move(symbols_);
}

}  // namespace homofon::attack
