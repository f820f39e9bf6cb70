// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <random>

#include "core/key/key.h"
#include "tests/support/test_key.h"

namespace homofon::testing {

// Keys of the shapes that take the cipher's less travelled paths. Each shape
// starts from the test key and bends it at random places.
struct KeyShape {
  const char* name;
  int duplicate_symbols;  // rows that repeat another row's symbol
  int long_entries;       // alphabet entries of two characters, or empty
  bool odd_code_lengths;  // codes of 0 to 5 characters instead of 3
  bool repeated_codes;    // codes shared between cells
  bool wide_codes;        // code characters beyond ASCII, so codes of more than three bytes
};

inline constexpr KeyShape kKeyShapes[] = {
    {"usual", 0, 0, false, false, false},
    {"symbols in two rows", 6, 0, false, false, false},
    {"long and empty entries", 0, 6, false, false, false},
    {"codes of other lengths", 0, 0, true, false, false},
    {"repeated codes", 0, 0, false, true, false},
    {"codes beyond ASCII", 0, 0, false, false, true},
    {"everything at once", 4, 4, true, true, true},
};

inline Key MakeKey(const KeyShape& shape, std::mt19937& random) {
  Key key;
  FillTestKey(key.alphabet, key.code_table);
  auto row = [&random] { return static_cast<int>(random() % kSymbolRows) + 1; };
  for (int i = 0; i < shape.duplicate_symbols; ++i) {
    const Text symbol = key.alphabet[row()];
    key.alphabet[row()] = symbol;
  }
  for (int i = 0; i < shape.long_entries; ++i) {
    key.alphabet[row()] = i % 2 == 0 ? Text(U"ab") : Text();
  }
  for (int r = 1; r <= kSymbolRows; ++r) {
    for (int c = 1; c <= kCodeColumns; ++c) {
      Text& code = key.code_table[r][c];
      if (shape.odd_code_lengths) code.resize(random() % 6, U'7');
      if (shape.wide_codes && !code.empty() && random() % 2 == 0) {
        static constexpr char32_t kWide[] = {U'\u0142', U'\u20AC', U'\U0001F600'};
        code[random() % code.size()] = kWide[random() % std::size(kWide)];
      }
      if (shape.repeated_codes && random() % 4 == 0) {
        const Text other = key.code_table[row()][1];
        code = other;
      }
    }
  }
  key.alphabet[5] = Text(1, U'\U0001F600');  // a symbol outside the basic plane
  key.alphabet[6] = Text(1, U'\u00E9');      // and one beyond ASCII within it
  return key;
}

// Text for such keys: mostly the test key's symbols, with characters outside
// it (beyond ASCII and beyond the basic plane among them) and line breaks of
// every kind.
inline Text MakeMixedText(std::mt19937& random, std::size_t size) {
  static constexpr char32_t kOthers[] = {U' ', U'\u00E9', U'\u0105', U'\U0001F600', U'\r', U'\n'};
  Text text;
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(random() % 5 == 0 ? kOthers[random() % std::size(kOthers)]
                                     : static_cast<char32_t>(0x21 + random() % 94));
  }
  return text;
}

}  // namespace homofon::testing
