// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/encoder.h"

#include <gtest/gtest.h>

#include "tests/support/test_key.h"

namespace homofon {
namespace {

using testing::FillTestKey;

// Two generators are at the same point of their sequence when the draws that
// the encoder takes come out the same from both.
void ExpectSameDraws(Draw actual, Draw expected) {
  // Both generators are copies, so comparing them leaves the caller's where they were.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(actual.Below(3), expected.Below(3)) << "draw " << i;
}

// Encodes with a repeatable generator, so that a test can foretell the draws: it copies draw_
// before encoding, takes from the copy the draws it expects the encoder to take, and compares the
// two afterwards. Checks that do not depend on the draws look codes up by row instead.
class EncoderTest : public ::testing::Test {
 protected:
  EncoderTest() { FillTestKey(alphabet_, code_table_); }

  // Moves draw_ on by the draws taken, so a second call with the same text picks other codes. The
  // target is reused as well.
  std::vector<Text> Encode(const Text& source_text) {
    const MemoryLineList source(source_text);
    EncodeLines(alphabet_, code_table_, draw_, source, target_);
    return target_.Lines();
  }

  // The row whose codes include `code`, or 0.
  int RowOfCode(const Text& code) const {
    for (int row = 1; row <= kSymbolRows; ++row) {
      for (int column = 1; column <= kCodeColumns; ++column) {
        if (code_table_[row][column] == code) return row;
      }
    }
    // Rows count from 1, so 0 cannot be mistaken for a match.
    return 0;
  }

  Alphabet alphabet_;
  CodeTable code_table_;
  Draw draw_ = Draw::Repeatable(1);
  // Two lines to begin with, so that a target that is not emptied shows in the line count.
  MemoryLineList target_{U"left over\r\nfrom before"};
};

TEST_F(EncoderTest, EveryAlphabetCharacterBecomesACodeOfItsRow) {
  Text all;
  for (int row = 1; row <= kSymbolRows; ++row) all += alphabet_[row];
  const std::vector<Text> lines = Encode(all);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 3u * kSymbolRows);
  for (int row = 1; row <= kSymbolRows; ++row) {
    // Any column will do, since the draw picks it; only the row is fixed by the character.
    EXPECT_EQ(RowOfCode(lines[0].substr(3 * (row - 1), 3)), row);
  }
}

TEST_F(EncoderTest, WritesOneTargetLinePerCountedSourceLine) {
  struct Case {
    Text source;
    std::vector<std::size_t> lengths;
  } const cases[] = {
      {U"", {}},
      {U"ab", {6}},
      {U"ab\r\n", {6}},  // the final empty line is not counted
      {U"ab\r\n\r\ncd", {6, 0, 6}},
      {U"\u0105\u00E9 \t\u00A0", {0}},  // nothing of the alphabet: one empty line
      {U"a\nb\rc\r\n", {3, 3, 3}},
  };
  for (const auto& c : cases) {
    const std::vector<Text> lines = Encode(c.source);
    ASSERT_EQ(lines.size(), c.lengths.size());
    // A matched symbol adds three characters whichever column is drawn, so the lengths are known
    // without knowing the draws.
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), c.lengths[i]);
  }
}

TEST_F(EncoderTest, CaseCountsAndOtherCharactersAreDropped) {
  for (int row = 1; row <= kSymbolRows; ++row) {
    // Takes A out of the alphabet by giving its row to another letter. Of the four characters
    // encoded below only the second and third then have a row, which makes 6 characters of code.
    if (alphabet_[row] == U"A") alphabet_[row] = U"\u0105";  // only lower-case and a-ogonek
  }
  const std::vector<Text> lines = Encode(U"A\u0105a\u0104");
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 6u);
  EXPECT_EQ(alphabet_[RowOfCode(lines[0].substr(0, 3))], U"\u0105");
  EXPECT_EQ(alphabet_[RowOfCode(lines[0].substr(3, 3))], U"a");
}

TEST_F(EncoderTest, ACharacterInTwoRowsGivesTwoCodesSmallerRowFirstWithTwoDraws) {
  alphabet_[7] = U"\u00E9";
  alphabet_[3] = U"\u00E9";
  for (int column = 1; column <= kCodeColumns; ++column) {
    // Codes that name their own cell, such as c32 for row 3, column 2, so a wrong order of rows or
    // draws can be read from the failure.
    code_table_[3][column] = Text(U"c3") + static_cast<char32_t>(U'0' + column);
    code_table_[7][column] = Text(U"c7") + static_cast<char32_t>(U'0' + column);
  }
  // Has to be copied before Encode, which moves draw_ on.
  Draw expected_draws = draw_;
  const std::vector<Text> lines = Encode(U"\u00E9\u00E9");
  Text expected;
  for (int i = 0; i < 2; ++i) {
    // Replays the encoder's order: for one source character, row 3 draws first and row 7 next.
    // Below(3) gives 0 to 2 and columns run from 1 to 3, hence the + 1.
    expected += code_table_[3][expected_draws.Below(3) + 1];
    expected += code_table_[7][expected_draws.Below(3) + 1];
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], expected);
  ExpectSameDraws(draw_, expected_draws);  // four draws were taken, no more
}

TEST_F(EncoderTest, EntriesOfTwoOrMoreCharactersOrNoneNeverMatch) {
  alphabet_[1] = U"ab";  // "a" and "b" themselves are in rows 65 and 66
  alphabet_[2] = U"";
  alphabet_[65] = U"";
  alphabet_[66] = U"";
  Draw untouched = draw_;
  const std::vector<Text> lines = Encode(U"abab");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], U"");
  // Characters without a match must take no draw, or the codes of all later text would change.
  ExpectSameDraws(draw_, untouched);
}

TEST_F(EncoderTest, AnEmptyCodeTableStillDrawsForEveryMatch) {
  code_table_ = CodeTable{};
  Draw advanced = draw_;
  // One draw for each of the five letters, across both lines, although the empty codes add nothing
  // to the output.
  for (int i = 0; i < 5; ++i) advanced.Below(3);
  const std::vector<Text> lines = Encode(U"abc\r\nde");
  EXPECT_EQ(lines, (std::vector<Text>{U"", U""}));
  ExpectSameDraws(draw_, advanced);
}

TEST_F(EncoderTest, EmptySourceEmptiesTheTargetAndDrawsNothing) {
  Draw untouched = draw_;
  EXPECT_TRUE(Encode(U"").empty());
  EXPECT_EQ(target_.ToText(), U"");
  // Encoding nothing must leave the generator where it stood, so that the next text gets the same
  // draws as without it.
  ExpectSameDraws(draw_, untouched);
}

TEST_F(EncoderTest, EveryEncodeDrawsAfreshAlsoTheFirstOfAFreshGenerator) {
  const Text text = U"Homophonic substitution hides letter frequencies.\r\nSecond line!";
  const std::vector<Text> first = Encode(text);
  // Same text and key as before, but draw_ now stands further along its sequence.
  const std::vector<Text> second = Encode(text);
  Draw fresh;
  Draw other_fresh;
  MemoryLineList by_fresh;
  MemoryLineList by_other_fresh;
  EncodeLines(alphabet_, code_table_, fresh, MemoryLineList(text), by_fresh);
  EncodeLines(alphabet_, code_table_, other_fresh, MemoryLineList(text), by_other_fresh);

  // 3^60 outcomes each: equal only by a fault.
  for (const std::vector<Text>& other : {second, by_fresh.Lines(), by_other_fresh.Lines()}) {
    ASSERT_EQ(other.size(), first.size());
    // The lengths must agree even though the codes differ, because every code of the test key has
    // three characters.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(other[i].size(), first[i].size());
  }
  EXPECT_NE(second, first);
  EXPECT_NE(by_fresh.Lines(), by_other_fresh.Lines());
}

TEST_F(EncoderTest, ALineOfAHundredThousandSymbolsIsEncodedWhole) {
  const std::vector<Text> lines = Encode(Text(100'000, U'q'));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 300'000u);
  // The last three of 300,000 characters are the code of the final symbol: 'q' is 0x71, so its row
  // is 0x51, or 81.
  EXPECT_EQ(RowOfCode(lines[0].substr(299'997)), U'q' - 0x20);
}

}  // namespace
}  // namespace homofon
