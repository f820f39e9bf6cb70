// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/decoder.h"

#include <gtest/gtest.h>

#include "core/cipher/encoder.h"
#include "core/cipher/stream_decoder.h"
#include "tests/support/test_key.h"

namespace homofon {
namespace {

using testing::FillTestKey;
using testing::T;

// Decodes lines of three-character codes and compares the symbols that come out with those of the
// key's cells. The fixture holds a key and a target list; a test changes single cells where it
// needs to and then calls Decode, which runs DecodeLines over the whole source. GoogleTest builds
// a new fixture for each test, so changed cells do not leak, but the target lives through all
// calls of one test. Two tests go further: one starts from the encoder's output, the other sends
// the same line through StreamDecoder as well.
class DecoderTest : public ::testing::Test {
 protected:
  DecoderTest() { FillTestKey(alphabet_, code_table_); }

  // Reuses target_ from call to call, so lines that an earlier call left behind would show up in
  // the result.
  std::vector<Text> Decode(const Text& source_text) {
    const MemoryLineList source(source_text);
    DecodeLines(alphabet_, code_table_, source, target_);
    return target_.Lines();
  }

  // The code of the symbol `c` in the given column.
  Text Code(char32_t c, int column = 1) const { return code_table_[c - 0x20][column]; }

  Alphabet alphabet_;
  CodeTable code_table_;
  // Starts with a line in it, so that a decode that added to the target instead of replacing its
  // content would fail.
  MemoryLineList target_{U"left over"};
};

TEST_F(DecoderTest, EveryCodeOfEverySymbolDecodesToItsSymbol) {
  Text line;
  Text expected;
  for (int row = 1; row <= kSymbolRows; ++row) {
    for (int column = 1; column <= kCodeColumns; ++column) {
      // Row by row, all columns of a row in turn, so the expected text repeats each symbol once
      // per column.
      line += code_table_[row][column];
      expected += alphabet_[row];
    }
  }
  EXPECT_EQ(Decode(line), std::vector<Text>{expected});
}

TEST_F(DecoderTest, AGroupEqualToSeveralCodesYieldsEachCellsSymbolInCellOrder) {
  // Row 7 is written before row 3, yet row 3's symbol is expected first: the order is that of the
  // cells. Row 5 holds yyy twice and so gives its symbol twice.
  code_table_[7][2] = U"zzz";
  code_table_[3][3] = U"zzz";
  code_table_[5][1] = U"yyy";
  code_table_[5][3] = U"yyy";
  EXPECT_EQ(Decode(U"zzzyyy"),
            std::vector<Text>{alphabet_[3] + alphabet_[7] + alphabet_[5] + alphabet_[5]});
}

TEST_F(DecoderTest, EntriesOfSeveralCharactersDecodeWholeAndEmptyOnesAddNothing) {
  alphabet_[1] = U"ch";
  alphabet_[2] = U"\u0142\U0001F600";
  alphabet_[3] = U"";
  EXPECT_EQ(Decode(code_table_[2][2] + code_table_[1][3] + code_table_[3][1]),
            std::vector<Text>{U"\u0142\U0001F600ch"});
}

// Characters left over at the end of a line must not run into the next. In the first case a line
// of 4 leaves an x; carried over, it would join the first two characters of b and shift every
// later group.
TEST_F(DecoderTest, EachLineDecodesOnItsOwn) {
  const Text a = Code(U'a');
  const Text b = Code(U'b', 2);
  const Text c = Code(U'c', 3);
  struct Case {
    const char* name;
    std::vector<Text> lines;
    std::vector<Text> expected;
  } const cases[] = {
      {"lengths 4 then 3", {a + U"x", b}, {U"a", U"b"}},
      {"lengths 4, 5, 6", {a + U"x", c + U"xy", a + b}, {U"a", U"c", U"ab"}},
      {"lengths 7 then 6", {a + b + U"x", c + a}, {U"ab", U"ca"}},
      {"lengths 4 then 9", {c + U"1", a + b + c}, {U"c", U"abc"}},
      {"one and two characters", {U"1", U"12", a}, {U"", U"", U"a"}},
      {"a last group of two yields nothing", {a + a.substr(0, 2)}, {U"a"}},
      {"an unknown group yields nothing", {U"###" + b}, {U"b"}},
      {"empty lines stay", {U"", a, U""}, {U"", U"a", U""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Text source;
    // The last line gets a break too: without one, an empty line at the end would not be counted.
    for (const Text& line : c.lines) source += line + U"\r\n";
    EXPECT_EQ(Decode(source), c.expected);
  }
}

TEST_F(DecoderTest, AMalformedLineDoesNotReachTheNextCommand) {
  const Text valid = Code(U'H') + Code(U'i', 2) + Code(U'!', 3);
  // One group that matches nothing and one character left over; the line still counts, as an empty
  // one.
  EXPECT_EQ(Decode(U"1234"), std::vector<Text>{U""});
  EXPECT_EQ(Decode(valid), std::vector<Text>{U"Hi!"});
  // 1000 groups and one character over. Only the line count is checked here; the decode after it
  // shows whether anything stayed behind.
  EXPECT_EQ(Decode(Text(3001, U'0')).size(), 1u);
  EXPECT_EQ(Decode(valid), std::vector<Text>{U"Hi!"});
}

TEST_F(DecoderTest, CountsLinesLikeTheEncoderAndEmptiesTheTarget) {
  EXPECT_TRUE(Decode(U"").empty());
  EXPECT_EQ(target_.ToText(), U"");
  EXPECT_EQ(Decode(Code(U'a') + U"\r\n\r\n").size(), 2u);
  EXPECT_EQ(Decode(Code(U'a') + U"\r\n").size(), 1u);
}

TEST_F(DecoderTest, EmptyTablesGiveOneEmptyLinePerSourceLine) {
  alphabet_ = Alphabet{};
  code_table_ = CodeTable{};
  // The last line has no break after it and still counts, which makes three.
  EXPECT_EQ(Decode(Code(U'a') + U"\r\n\r\nabc"), (std::vector<Text>{U"", U"", U""}));
}

TEST_F(DecoderTest, EncodedTextRoundTripsLessWhatIsOutsideTheAlphabet) {
  alphabet_[10] = U"\u0119";  // a non-ASCII symbol in place of '*'
  const Text plain =
      U"Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144 *\r\n\r\n~end~";
  // The seed does not matter to the result, since whichever column is drawn decodes to the same
  // symbol.
  Draw draw = Draw::Repeatable(1);
  MemoryLineList encoded;
  EncodeLines(alphabet_, code_table_, draw, MemoryLineList(plain), encoded);
  DecodeLines(alphabet_, code_table_, encoded, target_);
  // The space is lost as well: symbols start at row 1 with '!', and 0x20 - 0x20 would be row 0.
  // The '*' is lost because row 10 now holds another letter.
  EXPECT_EQ(target_.Lines(), (std::vector<Text>{U"Zag\u0119lja", U"", U"~end~"}));
}

TEST_F(DecoderTest, AHundredThousandSymbolLineDecodesWhole) {
  Text line;
  // Cycles through columns 1, 2 and 3, which makes a line of 300,000 characters.
  for (int i = 0; i < 100'000; ++i) line += Code(U'z', 1 + i % 3);
  const std::vector<Text> lines = Decode(line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], Text(100'000, U'z'));
}

TEST_F(DecoderTest, KeysOfFewAndOfManyCodeCharactersDecodeAlike) {
  // The usual key's codes are over ten digits, and a group goes straight to
  // its entry; over many characters, or beyond ASCII, a group is looked up.
  // Both ways must give the same symbols, long joined ones included, and
  // drop a group of characters that no code has.
  struct Case {
    const char* name;
    Text extra_code_characters;  // made into the codes of rows 60 to 70
  } const cases[] = {
      {"digits and one letter", U"z"},
      {"fifteen characters", U"zyxwv"},
      {"sixteen characters", U"zyxwvu"},
      {"a character beyond ASCII", U"\u0142"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillTestKey(alphabet_, code_table_);
    for (int row = 60; row <= 70; ++row) {
      const char32_t extra = c.extra_code_characters[row % c.extra_code_characters.size()];
      // The two digits keep the eleven codes apart even when they share their first character: row
      // 60 ends in 00, row 61 in 10 and row 70 in 01.
      code_table_[row][2] = Text{extra, static_cast<char32_t>(U'0' + (row - 60) % 10),
                                 static_cast<char32_t>(U'0' + (row - 60) / 10)};
    }
    // One code in five cells, whose symbols join to 5 characters, 10 bytes.
    for (int row = 1; row <= 5; ++row) {
      code_table_[row][1] = U"z99";
      alphabet_[row] = Text(1, U"\u0105\u0107\u0119\u0142\u0144"[row - 1]);
    }
    alphabet_[6] = U"";
    Text line;
    Text expected;
    for (int row = 1; row <= 70; ++row) {
      // Of rows 1 to 5 only row 3 lands on column 1 (3 % 3 + 1), so z99 occurs once in the line
      // and brings the symbols of all five rows with it.
      line += code_table_[row][row % 3 + 1];
      expected +=
          row % 3 + 1 == 1 && row <= 5 ? Text(U"\u0105\u0107\u0119\u0142\u0144") : alphabet_[row];
    }
    // An unknown group, a known one to show that decoding goes on after it, and two characters
    // that do not fill a group. The two counts of 1 below come from the first and the last.
    line += U"q#q" + code_table_[7][2] + U"z9";
    expected += alphabet_[7];
    EXPECT_EQ(Decode(line), std::vector<Text>{expected});
    StringSink out;
    StreamDecoder stream(alphabet_, code_table_, out);
    ASSERT_TRUE(stream.Feed(EncodeUtf8(line)) && stream.Finish());
    EXPECT_EQ(out.Bytes(), EncodeUtf8(expected) + "\n");
    EXPECT_EQ(stream.UnmatchedGroups().count, 1u);
    EXPECT_EQ(stream.IncompleteGroups().count, 1u);
  }
}

TEST_F(DecoderTest, GroupsAreComparedExactlyWithCodePoints) {
  // A code made of characters beyond one byte matches only the same code points.
  code_table_[4][1] = T("\xC4\x85\xC4\x99\xC3\xB3");  // "ąęó"
  // The second line ends in a plain o instead of U+00F3, so its group matches nothing and leaves
  // an empty line.
  EXPECT_EQ(Decode(U"\u0105\u0119\u00F3\r\n\u0105\u0119o"), (std::vector<Text>{alphabet_[4], U""}));
}

}  // namespace
}  // namespace homofon
