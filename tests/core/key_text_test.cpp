// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/key/key.h"
#include "core/key/key_text.h"

namespace homofon {
namespace {

// A well-formed key text, one line per row: row r is "<char 0x20+r> TAB
// 1rr TAB 2rr TAB 3rr" with r in two digits after the first digit (r < 100),
// so every row is different and easy to spot in a failure.
std::vector<std::string> GoodLines() {
  std::vector<std::string> lines;
  for (int row = 1; row <= kSymbolRows; ++row) {
    std::string symbol(1, static_cast<char>(0x20 + row));
    if (symbol == "\\") symbol = "\\\\";
    char codes[32];
    std::snprintf(codes, sizeof codes, "\t1%02d\t2%02d\t3%02d", row, row, row);
    lines.push_back(symbol + codes);
  }
  return lines;
}

std::string Join(const std::vector<std::string>& lines, const std::string& end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::string WithLine(int line_number, const std::string& replacement) {
  std::vector<std::string> lines = GoodLines();
  lines.at(line_number - 1) = replacement;
  return Join(lines);
}

TEST(KeyTextParse, ReadsEachRowIntoItsPlace) {
  const Expected<Key> result = ParseKeyText(Join(GoodLines()));
  ASSERT_TRUE(result.has_value()) << result.error().where.value_or(0) << ": "
                                  << result.error().message;
  EXPECT_EQ(result->alphabet[1], U"!");
  EXPECT_EQ(result->alphabet[60], U"\\");
  EXPECT_EQ(result->alphabet[94], U"~");
  EXPECT_EQ(result->code_table[1][1], U"101");
  EXPECT_EQ(result->code_table[1][3], U"301");
  EXPECT_EQ(result->code_table[47][2], U"247");
  EXPECT_EQ(result->code_table[94][3], U"394");
}

TEST(KeyTextParse, AcceptsLineEndingVariants) {
  const std::string lf = Join(GoodLines());
  const std::string variants[] = {
      lf, Join(GoodLines(), "\r\n"), lf.substr(0, lf.size() - 1),  // no final newline
      "\xEF\xBB\xBF" + lf,                                         // byte order mark
  };
  const Expected<Key> reference = ParseKeyText(lf);
  ASSERT_TRUE(reference.has_value());
  for (const std::string& text : variants) {
    const Expected<Key> result = ParseKeyText(text);
    ASSERT_TRUE(result.has_value())
        << result.error().where.value_or(0) << ": " << result.error().message;
    EXPECT_EQ(result->alphabet, reference->alphabet);
    EXPECT_EQ(result->code_table, reference->code_table);
  }
}

TEST(KeyTextParse, UndoesEscapesAndKeepsOtherCharacters) {
  struct Case {
    std::string field;
    Text entry;
  };
  const Case cases[] = {
      {"\\t", U"\t"},
      {"\\n", U"\n"},
      {"\\r", U"\r"},
      {"\\\\", U"\\"},
      {"\\0", Text(1, U'\0')},
      {"a\\tb\\\\n", U"a\tb\\n"},  // an escaped backslash does not start another escape
      {"", U""},
      {"\xC4\x85", U"\u0105"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {std::string(255, 'x'), Text(255, U'x')},
  };
  for (const Case& c : cases) {
    const Expected<Key> result = ParseKeyText(WithLine(5, c.field + "\t" + c.field + "\ta\tb"));
    ASSERT_TRUE(result.has_value()) << c.field << " -> " << result.error().message;
    EXPECT_EQ(result->alphabet[5], c.entry) << c.field;
    EXPECT_EQ(result->code_table[5][1], c.entry) << c.field;
  }
}

TEST(KeyTextParse, NamesTheLineAndTheFault) {
  const std::vector<std::string> good = GoodLines();
  std::vector<std::string> too_many = good;
  too_many.push_back("x\t1\t2\t3");
  const std::vector<std::string> too_few(good.begin(), good.begin() + 93);

  struct Case {
    const char* what;
    std::string text;
    std::size_t line;
    std::string words;  // must appear in the message
  };
  const Case cases[] = {
      {"invalid UTF-8", WithLine(3, "#\t1\xFF\t2\t3"), 3, "invalid UTF-8 at byte offset"},
      {"overlong UTF-8", WithLine(90, "\xC0\xA1\t1\t2\t3"), 90, "invalid UTF-8"},
      {"two fields", WithLine(7, "'\t107"), 7, "2 fields instead of 4"},
      {"five fields", WithLine(8, "(\t1\t2\t3\t4"), 8, "5 fields instead of 4"},
      {"empty line", WithLine(94, ""), 94, "1 field instead of 4"},
      {"unknown escape", WithLine(12, "\\q\t1\t2\t3"), 12, "unknown escape \\q in the symbol"},
      {"unknown escape in a code", WithLine(13, "-\t1\t\\x41\t3"), 13,
       "unknown escape \\x in code 2"},
      {"backslash at the end", WithLine(14, ".\t1\t2\t3\\"), 14, "lone backslash ends code 3"},
      {"entry of 256", WithLine(20, "4\t" + std::string(256, '9') + "\t2\t3"), 20,
       "code 1 is 256 characters long"},
      {"stray carriage return", WithLine(30, "?\t1\r\t2\t3"), 30, "carriage return"},
      {"too many lines", Join(too_many), 95, "too many lines"},
      {"blank line after the last row", Join(good) + "\n", 95, "too many lines"},
      {"too few lines", Join(too_few), 94, "too few lines: 93"},
      {"empty text", "", 1, "too few lines: 0"},
  };
  for (const Case& c : cases) {
    const Expected<Key> result = ParseKeyText(c.text);
    ASSERT_FALSE(result.has_value()) << c.what;
    EXPECT_EQ(result.error().where, c.line) << c.what << ": " << result.error().message;
    EXPECT_NE(result.error().message.find(c.words), std::string::npos)
        << c.what << ": " << result.error().message;
  }
}

TEST(KeyTextParse, InvalidUtf8OffsetCountsFromTheStartOfTheText) {
  std::vector<std::string> lines = GoodLines();
  std::size_t offset = 0;
  for (int i = 0; i < 2; ++i) offset += lines[i].size() + 1;
  lines[2] = "#\t1\xFF\t2\t3";
  const Expected<Key> result = ParseKeyText(Join(lines));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "invalid UTF-8 at byte offset " + std::to_string(offset + 3));
}

TEST(KeyTextFormat, RoundTripsThroughParse) {
  const std::string texts[] = {
      Join(GoodLines()),
      WithLine(1, "\\t\t\\n\t\\r\t\\\\\\0"),
      WithLine(50, "\xC4\x85\t\xF0\x9F\x98\x80\t\t"),  // empty codes are well-formed
      WithLine(94, std::string(255, 'z') + "\t1\t2\t3"),
  };
  for (const std::string& text : texts) {
    const Expected<Key> parsed = ParseKeyText(text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    EXPECT_EQ(FormatKeyText(*parsed), text);
  }
}

TEST(KeyTextFormat, EscapesEveryCharacterThatWouldBreakTheFormat) {
  Key key;
  key.alphabet[1] = Text(U"\t\n\r\\") + Text(1, U'\0') + U"x";
  const std::string text = FormatKeyText(key);
  EXPECT_EQ(text.substr(0, text.find('\n')), "\\t\\n\\r\\\\\\0x\t\t\t");
  const Expected<Key> parsed = ParseKeyText(text);
  ASSERT_TRUE(parsed.has_value()) << parsed.error().where.value_or(0) << ": "
                                  << parsed.error().message;
  EXPECT_EQ(parsed->alphabet[1], key.alphabet[1]);
}

// Every pair written carries the fingerprint of its key text, and a pair whose
// key no longer gives that fingerprint is reported as changed since it was
// written. A change to the text's format would do that to every pair there
// is, so the fingerprint of a fixed text (every escape, a Polish letter, a
// character beyond 16 bits, an empty code) is pinned here: the first 16
// digits of `sha256sum tests/fixtures/fingerprint.key`.
TEST(KeyFingerprint, OfAFixedKeyTextIsPinned) {
  std::ifstream in(HOMOFON_FIXTURES_DIR "/fingerprint.key", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(text.size(), 1330u) << "tests/fixtures/fingerprint.key is not the file pinned here";
  const Expected<Key> key = ParseKeyText(text);
  ASSERT_TRUE(key) << key.error().message;
  EXPECT_EQ(FormatKeyText(*key), text);
  EXPECT_EQ(KeyFingerprint(*key), "a8e2105c42c4c6fc");
}

}  // namespace
}  // namespace homofon
