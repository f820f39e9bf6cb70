#pragma once

#include <string>

#include "core/code_tables.h"
#include "core/text.h"

namespace homofon::testing {

inline Text T(std::string_view ascii_or_utf8) { return DecodeUtf8(ascii_or_utf8).text; }

// A full, sound key that is easy to read in a failing test: row r holds the
// printable ASCII character 0x20 + r, and its codes are the three-digit
// numbers 3r - 2, 3r - 1 and 3r + 300 (so no two codes are equal).
inline void FillTestKey(Alphabet& alphabet, CodeTable& code_table) {
  for (int row = 1; row <= kSymbolRows; ++row) {
    alphabet[row] = Text(1, static_cast<char32_t>(0x20 + row));
    const int numbers[] = {3 * row - 2, 3 * row - 1, 3 * row + 300};
    for (int column = 1; column <= kCodeColumns; ++column) {
      std::string code = std::to_string(numbers[column - 1]);
      code.insert(0, 3 - code.size(), '0');
      code_table[row][column] = T(code);
    }
  }
}

}  // namespace homofon::testing
