// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace homofon::attack {

// How a cipher of free homophones writes its symbols: each character other
// than white space is one, or each white-space separated token is one.
enum class SymbolForm { kChars, kWords };

// A cipher of free homophones as the search reads it: the symbols in order,
// its layout (spaces, line ends) dropped, with every distinct symbol counted
// over the whole text.
struct SymbolText {
  std::vector<std::string> symbols;   // distinct symbols (UTF-8), numbered by first appearance
  std::vector<std::uint64_t> counts;  // by symbol: how often the whole text holds it
  // Stretches of consecutive symbols: the first is the text's start, the
  // others pieces round the first places of symbols the start does not
  // hold. Nothing is read across two stretches.
  std::vector<std::vector<std::uint32_t>> stretches;
  std::uint64_t total = 0;  // symbols in the whole text
};

}  // namespace homofon::attack
