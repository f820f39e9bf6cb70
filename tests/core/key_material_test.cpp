// SPDX-License-Identifier: GPL-3.0-or-later
// What a key is made from: the characters of its codes, an alphabet file, and
// the draw of the code table.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "core/key/key_material.h"
#include "core/platform/seeded_random.h"

namespace homofon {
namespace {

TEST(KeyMaterial, CodeCharactersAreRefusedWithTheirReason) {
  const struct {
    std::string code_chars;
    const char* error_part;
  } cases[] = {
      {"012345", "at least 7"},
      {"0123455", "twice"},
      {"01234\n56", "line break"},
      {"0123456\r", "line break"},
      {"\xEF\xBB\xBF"
       "0123456",
       "U+FEFF"},
      {"\xFF", "UTF-8"},
      {std::string("0123") + '\0' + "456", "NUL"},
  };
  for (const auto& c : cases) {
    const Expected<Text> parse = ParseCodeChars(c.code_chars);
    ASSERT_FALSE(parse) << c.code_chars;
    EXPECT_EQ(parse.error().kind, ErrorKind::kInput) << c.code_chars;
    EXPECT_NE(parse.error().message.find(c.error_part), std::string::npos) << parse.error().message;
  }
  EXPECT_EQ(ParseCodeChars("0123456").value_or(U""), U"0123456");
}

TEST(KeyMaterial, AlphabetFileIsReadOrRefusedWithItsReason) {
  std::string ascii(94, ' ');
  for (int i = 0; i < 94; ++i) ascii[i] = static_cast<char>('!' + i);
  // A byte-order mark and line breaks between the symbols are not symbols.
  const Expected<Alphabet> spread =
      ParseAlphabetFile("\xEF\xBB\xBF" + ascii.substr(0, 40) + "\r\n" + ascii.substr(40) + "\n");
  ASSERT_TRUE(spread) << spread.error().message;
  EXPECT_EQ(*spread, AsciiAlphabet());

  const struct {
    std::string file;
    const char* error_part;
  } cases[] = {
      {ascii.substr(1), "93 symbols"},
      {ascii + "\xC3\xA9", "95 symbols"},
      {ascii.substr(1) + "\"", "twice"},
      {ascii.substr(1) + std::string(1, '\0'), "NUL"},
      {ascii.substr(1) + "\xEF\xBB\xBF", "U+FEFF"},
      {ascii.substr(1) + "\xC4", "UTF-8"},
  };
  for (const auto& c : cases) {
    const Expected<Alphabet> parse = ParseAlphabetFile(c.file);
    ASSERT_FALSE(parse) << c.error_part;
    EXPECT_EQ(parse.error().kind, ErrorKind::kInput) << c.error_part;
    EXPECT_NE(parse.error().message.find(c.error_part), std::string::npos) << parse.error().message;
  }
}

// Seven characters make 343 codes, barely more than the 282 a key needs, so a
// draw that let a repeat through would show here.
TEST(KeyMaterial, CodeTableHoldsDistinctCodesOfThreeGivenCharacters) {
  const Text characters = U"a\u0105b\u0107c\U0001F600d";
  SeededRandom seeded(1);
  const CodeTable table =
      DrawCodeTable(characters, [&seeded](std::uint32_t bound) { return seeded.Below(bound); });
  std::set<Text> codes;
  for (int row = 1; row <= kSymbolRows; ++row) {
    for (int column = 1; column <= kCodeColumns; ++column) {
      const Text& code = table[row][column];
      ASSERT_EQ(code.size(), 3u) << "row " << row << " column " << column;
      for (const char32_t c : code) {
        EXPECT_NE(characters.find(c), Text::npos) << "row " << row << " column " << column;
      }
      EXPECT_TRUE(codes.insert(code).second) << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(codes.size(), static_cast<std::size_t>(kCodeCount));
}

// The draws decide the codes: the same draws give the same table, other
// draws another.
TEST(KeyMaterial, CodeTableFollowsItsDraws) {
  const auto draw_from = [](std::uint64_t seed) {
    SeededRandom seeded(seed);
    return DrawCodeTable(U"0123456789",
                         [&seeded](std::uint32_t bound) { return seeded.Below(bound); });
  };
  EXPECT_EQ(draw_from(5), draw_from(5));
  EXPECT_NE(draw_from(5), draw_from(6));
}

// The symbols are written once, in the core; this holds them to what they are
// said to be, group by group, without spelling them again.
TEST(KeyMaterial, DefaultAlphabetIsSpaceDigitsLatinPolishAndMarksInOrder) {
  const Text symbols = DefaultAlphabetSymbols();
  ASSERT_EQ(symbols.size(), static_cast<std::size_t>(kSymbolRows));
  Text latin;
  for (char32_t c = U'0'; c <= U'9'; ++c) latin.push_back(c);
  for (char32_t c = U'A'; c <= U'Z'; ++c) latin.push_back(c);
  for (char32_t c = U'a'; c <= U'z'; ++c) latin.push_back(c);
  EXPECT_EQ(symbols.substr(0, 1), U" ");
  EXPECT_EQ(symbols.substr(1, latin.size()), latin);
  // Nine small Polish letters, then their capitals in the same order (each a
  // code point below its small letter: one, or 32 for the o with an acute).
  const Text small = symbols.substr(63, 9);
  const Text capital = symbols.substr(72, 9);
  EXPECT_EQ(small.find_first_of(latin + U" "), Text::npos);
  for (std::size_t i = 0; i < small.size(); ++i) {
    EXPECT_GT(small[i], 0x7Fu) << i;
    EXPECT_TRUE(capital[i] == small[i] - 1 || (small[i] == U'\u00F3' && capital[i] == U'\u00D3'))
        << i;
  }
  for (const char32_t mark : symbols.substr(81)) {
    EXPECT_TRUE(mark > U' ' && mark < 0x7F && latin.find(mark) == Text::npos)
        << static_cast<std::uint32_t>(mark);
  }
  // Distinct, and a valid alphabet file as it stands.
  const Expected<Alphabet> parsed = ParseAlphabetFile(EncodeUtf8(symbols));
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_EQ(*parsed, DefaultAlphabet());
}

}  // namespace
}  // namespace homofon
