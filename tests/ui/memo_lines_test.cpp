// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/memo_lines.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTextBlock>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/window_test_support.h"

namespace homofon {
namespace {

using testing::TestApplication;

Text T(const char* utf8) { return DecodeUtf8(utf8).value(); }

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The lines as the commands read them, each also read on its own, which the
// area answers from its paragraphs: both must agree.
std::vector<Text> ReadAll(const LineList& lines) {
  std::vector<Text> all;
  Text scratch;
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    all.emplace_back(lines.LineView(i, scratch));
    EXPECT_EQ(lines.LineAt(i), all.back()) << "line " << i;
  }
  return all;
}

// The paragraphs of the area as the widget holds them.
std::vector<QString> Blocks(const QPlainTextEdit& memo) {
  std::vector<QString> blocks;
  for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next())
    blocks.push_back(b.text());
  return blocks;
}

struct ReadCase {
  const char* name;
  const char* text;
  std::vector<const char*> lines;
};

class MemoLinesReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(MemoLinesReadTest, ReadsTheLinesThePersonSees) {
  TestApplication();
  QPlainTextEdit memo;
  memo.setPlainText(Q(GetParam().text));
  const MemoLines lines(memo);
  std::vector<Text> expected;
  for (const char* line : GetParam().lines) expected.push_back(T(line));
  EXPECT_EQ(ReadAll(lines), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MemoLinesReadTest,
    ::testing::Values(ReadCase{"Empty", "", {}}, ReadCase{"OneLine", "abc", {"abc"}},
                      ReadCase{"EndsWithBreak", "abc\n", {"abc"}},
                      ReadCase{"EndsWithEmptyLine", "abc\n\n", {"abc", ""}},
                      ReadCase{"OnlyABreak", "\n", {""}},
                      ReadCase{"EmptyLinesInside", "a\n\n\nb", {"a", "", "", "b"}},
                      ReadCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                      // Shown as a line break, so read as one.
                      ReadCase{"LineSeparator",
                               "a\xE2\x80\xA8"
                               "b",
                               {"a", "b"}},
                      ReadCase{"LineSeparatorAtEnd", "a\xE2\x80\xA8", {"a"}},
                      // A plain-text view of the area would turn it into a space.
                      ReadCase{"NoBreakSpace", "x\xC2\xA0y", {"x\xC2\xA0y"}},
                      ReadCase{"NonLatin", "Zażółć\nЖук 中文", {"Zażółć", "Жук 中文"}},
                      ReadCase{"BeyondBmp", "\xF0\x9F\x98\x80!", {"\xF0\x9F\x98\x80!"}},
                      ReadCase{"TabKept", "a\tb", {"a\tb"}}),
    [](const auto& info) { return info.param.name; });

struct AppendCase {
  const char* name;
  const char* before;
  bool empty_first;
  std::vector<const char*> appended;
  std::vector<const char*> blocks;  // what the area holds afterwards
};

class MemoLinesAppendTest : public ::testing::TestWithParam<AppendCase> {};

TEST_P(MemoLinesAppendTest, AppendsAsALineListDoes) {
  TestApplication();
  QPlainTextEdit memo;
  memo.setPlainText(Q(GetParam().before));
  MemoLines lines(memo);
  if (GetParam().empty_first) lines.Clear();
  for (const char* line : GetParam().appended) lines.Append(T(line));
  lines.Show();
  std::vector<QString> expected;
  for (const char* block : GetParam().blocks) expected.push_back(Q(block));
  EXPECT_EQ(Blocks(memo), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoLinesAppendTest,
    ::testing::Values(AppendCase{"OneToEmpty", "", false, {"x"}, {"x", ""}},
                      AppendCase{"EmptyLineToEmpty", "", false, {""}, {"", ""}},
                      AppendCase{"AfterBreak", "a\n", false, {"x"}, {"a", "x", ""}},
                      // A last line without a break gets one before the new line.
                      AppendCase{"AfterUnendedLine", "a", false, {"x"}, {"a", "x"}},
                      AppendCase{
                          "EmptiedFirst", "old\nlines\n", true, {"", "y", ""}, {"", "y", "", ""}},
                      AppendCase{"EmptiedOnly", "old", true, {}, {""}},
                      AppendCase{"KeepsEveryCharacter",
                                 "",
                                 true,
                                 {"\xC2\xA0\xE2\x82\xAC", "\xF0\x9F\x98\x80"},
                                 {"\xC2\xA0\xE2\x82\xAC", "\xF0\x9F\x98\x80", ""}}),
    [](const auto& info) { return info.param.name; });

TEST(MemoLinesTest, TheAreaChangesOnlyWhenShownAndThenInOneUpdate) {
  TestApplication();
  QPlainTextEdit memo;
  memo.setPlainText(QStringLiteral("before"));
  QSignalSpy changes(memo.document(), &QTextDocument::contentsChange);
  MemoLines lines(memo);
  lines.Clear();
  for (int i = 0; i < 200; ++i) lines.Append(T("line"));
  EXPECT_EQ(memo.toPlainText(), QStringLiteral("before"));
  EXPECT_EQ(changes.count(), 0);
  lines.Show();
  EXPECT_EQ(memo.document()->blockCount(), 201);
  EXPECT_LE(changes.count(), 2);  // setting the whole text at once
}

TEST(MemoLinesTest, ShowWithoutChangesLeavesTheAreaAlone) {
  TestApplication();
  QPlainTextEdit memo;
  memo.setPlainText(QStringLiteral("kept\n"));
  memo.moveCursor(QTextCursor::End);
  QSignalSpy changes(memo.document(), &QTextDocument::contentsChange);
  MemoLines lines(memo);
  EXPECT_EQ(lines.Count(), 1u);
  lines.Show();
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(memo.textCursor().position(), 5);
}

TEST(MemoLinesTest, ReadsAfterAppendSeeTheAppendedLines) {
  TestApplication();
  QPlainTextEdit memo;
  memo.setPlainText(QStringLiteral("a\nb"));
  MemoLines lines(memo);
  lines.Append(T("c"));
  EXPECT_EQ(ReadAll(lines), (std::vector<Text>{T("a"), T("b"), T("c")}));
}

// A line separator that reaches the area after a command has written it, by
// whatever way, is a line break to the next command.
struct LaterEdit {
  const char* name;
  void (*edit)(QPlainTextEdit&);
};

class MemoLinesAfterShowTest : public ::testing::TestWithParam<LaterEdit> {};

TEST_P(MemoLinesAfterShowTest, SeesALineSeparatorAddedAfterTheCommand) {
  TestApplication();
  QPlainTextEdit memo;
  {
    MemoLines written(memo);
    written.Clear();
    written.Append(T("ab"));
    written.Show();
    EXPECT_EQ(ReadAll(MemoLines(memo)), std::vector<Text>{T("ab")});
  }
  GetParam().edit(memo);
  EXPECT_EQ(ReadAll(MemoLines(memo)), (std::vector<Text>{T("a"), T("b")}));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, MemoLinesAfterShowTest,
    ::testing::Values(LaterEdit{"SetText",
                                [](QPlainTextEdit& memo) {
                                  memo.setPlainText(
                                      Q("a\xE2\x80\xA8"
                                        "b\n"));
                                }},
                      LaterEdit{"ShiftEnterAsQtDoesIt",
                                [](QPlainTextEdit& memo) {
                                  QTextCursor cursor(memo.document());
                                  cursor.setPosition(1);
                                  cursor.insertText(QString(QChar::LineSeparator));
                                }},
                      LaterEdit{"WithoutUndo",
                                [](QPlainTextEdit& memo) {
                                  memo.setUndoRedoEnabled(false);
                                  QTextCursor cursor(memo.document());
                                  cursor.setPosition(1);
                                  cursor.insertText(QString(QChar::LineSeparator));
                                }},
                      LaterEdit{"ReplacingACharacter",
                                [](QPlainTextEdit& memo) {
                                  QTextCursor cursor(memo.document());
                                  cursor.setPosition(1);
                                  cursor.setPosition(2, QTextCursor::KeepAnchor);
                                  cursor.insertText(QString(QChar::LineSeparator) + u'b');
                                }}),
    [](const auto& info) { return info.param.name; });

// What a command wrote is read back as written while the area is as it left
// it, and as the area then holds it once anything has changed it, even when
// the room the command wrote in is written again meanwhile.
TEST(MemoLinesTest, ReadsWhatTheLastCommandWroteUntilTheAreaChanges) {
  TestApplication();
  QPlainTextEdit memo;
  QString room;
  const std::vector<Text> written = {T("a\xC2\xA0"
                                       "b\tc"),
                                     T(""), T("\xF0\x9F\x98\x80z"), T("end")};
  {
    MemoLines lines(memo, room);
    lines.Clear();
    for (const Text& line : written) lines.Append(line);
    lines.Show();
  }
  EXPECT_EQ(ReadAll(MemoLines(memo)), written);
  // Another area's command in the same room, as a window with one room for
  // its areas would do it: what this area shows stays its own.
  QPlainTextEdit other;
  {
    MemoLines lines(other, room);
    lines.Clear();
    lines.Append(T("other"));
    lines.Show();
  }
  EXPECT_EQ(ReadAll(MemoLines(memo)), written);
  QTextCursor cursor(memo.document());
  cursor.setPosition(1);
  cursor.setPosition(2, QTextCursor::KeepAnchor);
  cursor.insertText(QStringLiteral("X"));
  EXPECT_EQ(ReadAll(MemoLines(memo)),
            (std::vector<Text>{T("aXb\tc"), T(""), T("\xF0\x9F\x98\x80z"), T("end")}));
  memo.setPlainText(QStringLiteral("new\ntext"));
  EXPECT_EQ(ReadAll(MemoLines(memo)), (std::vector<Text>{T("new"), T("text")}));
}

// The area and the core's line list, which the command line and the other
// windows read through, cut a text at the same places, whether the text was
// set whole or pasted into a line.
TEST(MemoLinesTest, CutsATextWhereTheCoreLineListDoes) {
  TestApplication();
  const char* const texts[] = {
      "a\r\nb\r\n",
      "a\rb\n\rc\r\r\nd",
      "a\xE2\x80\xA8"  // LINE SEPARATOR
      "b\xE2\x80\xA9"  // PARAGRAPH SEPARATOR
      "c",
      "\xE2\x80\xA8\xE2\x80\xA9\r\n\xE2\x80\xA8",
      "a\xEF\xB7\x90"  // U+FDD0
      "b\xEF\xB7\x91"  // U+FDD1
      "c\xEF\xB7\x8F"  // U+FDCF, an ordinary character
      "d",
      // Breaks in other conventions, and a no-break space, are text to both.
      "a\xC2\x85"
      "b\x0B"
      "c\x0C"
      "d\x1E"
      "e\xC2\xA0"
      "f\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    QPlainTextEdit set;
    set.setPlainText(Q(text));
    EXPECT_EQ(ReadAll(MemoLines(set)), MemoryLineList(T(text)).Lines());
    QPlainTextEdit pasted;
    pasted.setPlainText(QStringLiteral("<>"));
    QTextCursor cursor(pasted.document());
    cursor.setPosition(1);
    cursor.insertText(Q(text));
    EXPECT_EQ(ReadAll(MemoLines(pasted)), MemoryLineList(U"<" + T(text) + U">").Lines());
  }
}

TEST(MemoLinesTest, ReadsInAnyOrder) {
  TestApplication();
  QPlainTextEdit memo;
  memo.setPlainText(QStringLiteral("zero\none\ntwo\nthree"));
  const MemoLines lines(memo);
  const std::size_t order[] = {3, 0, 1, 1, 2, 0, 3};
  const char* expected[] = {"three", "zero", "one", "one", "two", "zero", "three"};
  for (std::size_t i = 0; i < std::size(order); ++i) {
    EXPECT_EQ(lines.LineAt(order[i]), T(expected[i])) << i;
  }
}

}  // namespace
}  // namespace homofon
