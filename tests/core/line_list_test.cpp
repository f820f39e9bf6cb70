// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/line_list.h"

#include <gtest/gtest.h>

namespace homofon {
namespace {

TEST(MemoryLineList, CountsLinesAsTheWindowDoes) {
  struct Case {
    Text text;
    std::vector<Text> lines;
  } const cases[] = {
      {U"", {}},
      {U"a", {U"a"}},
      {U"a\r\n", {U"a"}},
      {U"a\r\nb", {U"a", U"b"}},
      {U"\r\n", {U""}},
      {U"\r\n\r\n", {U"", U""}},
      {U"a\n\nb\n", {U"a", U"", U"b"}},
      {U"a\rb\r", {U"a", U"b"}},
      {U"a\n\rb", {U"a", U"", U"b"}},  // LF then CR: two breaks, not one
      {U"a\r\r\nb", {U"a", U"", U"b"}},
      {U"x\u2028y\u00A0z", {U"x", U"y\u00A0z"}},  // a no-break space breaks nothing
      {U"a\u2028", {U"a"}},
      {U"\u2028\u2028", {U"", U""}},
      {U"a\u2028\nb", {U"a", U"", U"b"}},  // a separator and an LF: two breaks
      {U"a\r\u2028b", {U"a", U"", U"b"}},
      {U"a\u2029b\uFDD0c\uFDD1d", {U"a", U"b", U"c", U"d"}},
      {U"a\u2029\r\nb", {U"a", U"", U"b"}},
      // Breaks in other conventions, which no text area here shows as one, are text.
      {U"a\u0085b\u000Bc\u000Cd\u001Ee", {U"a\u0085b\u000Bc\u000Cd\u001Ee"}},
      {U"\uFDCF\uFDD2", {U"\uFDCF\uFDD2"}},
  };
  for (const auto& c : cases) {
    const MemoryLineList list(c.text);
    ASSERT_EQ(list.Count(), c.lines.size());
    Text scratch;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(list.LineAt(i), c.lines[i]);
      EXPECT_EQ(list.LineView(i, scratch), c.lines[i]);  // the view in place, no copy
    }
  }
}

TEST(MemoryLineList, AppendAddsOneLineAfterABreakOrStartsANewOne) {
  MemoryLineList list;
  list.Append(U"");
  EXPECT_EQ(list.Count(), 1u);
  list.Append(U"one");
  list.Append(U"");
  EXPECT_EQ(list.Lines(), (std::vector<Text>{U"", U"one", U""}));
  EXPECT_EQ(list.ToText(), U"\none\n\n");

  // A text whose last line has no break gets a break and then the new line.
  MemoryLineList unterminated(U"first");
  unterminated.Append(U"second");
  EXPECT_EQ(unterminated.Lines(), (std::vector<Text>{U"first", U"second"}));
  EXPECT_EQ(unterminated.ToText(), U"first\nsecond");

  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.ToText(), U"");
}

TEST(MemoryLineList, ReadsAVeryLongLineWhole) {
  const Text long_line(100'000, U'7');
  const MemoryLineList list(long_line + U"\r\nshort");
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.LineAt(0), long_line);
  EXPECT_EQ(list.LineAt(1), U"short");
}

}  // namespace
}  // namespace homofon
