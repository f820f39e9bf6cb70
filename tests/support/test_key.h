// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/key/code_tables.h"
#include "core/key/key.h"
#include "core/key/key_store.h"
#include "core/text/text.h"

namespace homofon::testing {

inline Text T(std::string_view ascii_or_utf8) { return DecodeUtf8(ascii_or_utf8).value(); }

// Writes `key` into `directory` as WriteKey does, replacing any pair there:
// what a test reads. A key that cannot be written throws with the reason,
// which fails the test.
inline void WriteTestKey(const std::filesystem::path& directory, const Key& key,
                         std::filesystem::perms permissions) {
  KeyWriteOptions options;
  options.permissions = permissions;
  options.replace = true;
  if (const Expected<void> written = WriteKey(directory, key, options); !written) {
    throw std::runtime_error(written.error().message);
  }
}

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

// FillTestKey's key as a whole.
inline Key TestKey() {
  Key key;
  FillTestKey(key.alphabet, key.code_table);
  return key;
}

// Another sound key, told apart from TestKey: the codes of rows 1 and 2 traded.
inline Key OtherTestKey() {
  Key key = TestKey();
  std::swap(key.code_table[1], key.code_table[2]);
  return key;
}

}  // namespace homofon::testing
