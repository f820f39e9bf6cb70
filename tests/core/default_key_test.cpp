// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/key/key.h"
#include "core/key/key_material.h"
#include "core/key/key_text.h"
#include "core/key/string_library.h"
#include "core/text/utf8_path.h"

namespace homofon {
namespace {

namespace fs = std::filesystem;

// The fixtures sit in tests/fixtures of the source tree, the key in keys/.
fs::path DefaultKeyFile() {
  // From tests/fixtures, two steps up lead to the root of the source tree.
  return fs::path(HOMOFON_FIXTURES_DIR).parent_path().parent_path() / "keys" / "default.key";
}

Key ParseDefaultKey() {
  // Binary mode, so that the parser sees the file's line breaks unchanged on Windows too.
  std::ifstream in(DefaultKeyFile(), std::ios::binary);
  EXPECT_TRUE(in) << DefaultKeyFile();
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const Expected<Key> parsed = ParseKeyText(text);
  // The streamed message is evaluated only when the check fails, so error() is not called on a
  // parsed key. The check does not stop the test: an empty Key is returned and the caller's
  // comparisons run on it.
  EXPECT_TRUE(parsed.has_value()) << PathToUtf8(DefaultKeyFile()) << ":"
                                  << parsed.error().where.value_or(0) << ": "
                                  << parsed.error().message;
  return parsed.value_or(Key{});
}

TEST(DefaultKey, BuiltLibrariesReadBackExactlyAsTheKeyFile) {
  for (const std::string_view name : {kAlphabetLibraryName, kCodeLibraryName}) {
    // Stops the test here, because a library that did not open would otherwise show up as a long
    // list of differing rows.
    ASSERT_EQ(StringLibrary::Open(HOMOFON_BIN_DIR, name).Status(), LibraryStatus::kOpen)
        << name << " in " << HOMOFON_BIN_DIR << " (built by the key_libraries target)";
  }
  const Key expected = ParseDefaultKey();
  const Key built = ReadKey(HOMOFON_BIN_DIR).key;
  for (int row = 1; row <= kSymbolRows; ++row) {
    EXPECT_EQ(built.alphabet[row], expected.alphabet[row]) << "row " << row;
    for (int column = 1; column <= kCodeColumns; ++column) {
      EXPECT_EQ(built.code_table[row][column], expected.code_table[row][column])
          << "row " << row << " column " << column;
    }
  }
  // Nothing beyond the identifiers the loaders read.
  EXPECT_EQ(StringLibrary::Open(HOMOFON_BIN_DIR, kAlphabetLibraryName).LoadString(95), U"");
  // 94 rows of 3 codes take identifiers 1 to 282, so 283 is the first one past the codes, as 95 is
  // the first past the symbols.
  EXPECT_EQ(StringLibrary::Open(HOMOFON_BIN_DIR, kCodeLibraryName).LoadString(283), U"");
}

// The key file is data of its own: its alphabet must stay the one keygen
// makes keys with, row for row.
TEST(DefaultKey, AlphabetIsTheDefaultAlphabetRowForRow) {
  const Key key = ParseDefaultKey();
  const Text expected = DefaultAlphabetSymbols();
  // Must hold before the loop, which indexes this text by row. Rows count from 1 and characters
  // from 0, hence row - 1.
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kSymbolRows));
  for (int row = 1; row <= kSymbolRows; ++row) {
    EXPECT_EQ(key.alphabet[row], Text(1, expected[static_cast<std::size_t>(row - 1)]))
        << "row " << row;
  }
}

TEST(DefaultKey, CodesAreDistinctThreeDigitNumbers) {
  const Key key = ParseDefaultKey();
  // One set for all rows and columns: a code shared by two cells would decode to the symbols of
  // both.
  std::set<Text> seen;
  for (int row = 1; row <= kSymbolRows; ++row) {
    for (int column = 1; column <= kCodeColumns; ++column) {
      const Text& code = key.code_table[row][column];
      EXPECT_EQ(code.size(), 3u) << "row " << row << " column " << column;
      for (const char32_t c : code) {
        EXPECT_TRUE(c >= U'0' && c <= U'9') << "row " << row << " column " << column;
      }
      // insert reports false in second when the code is already in the set.
      EXPECT_TRUE(seen.insert(code).second) << "code used twice, row " << row;
    }
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kCodeCount));
}

}  // namespace
}  // namespace homofon
