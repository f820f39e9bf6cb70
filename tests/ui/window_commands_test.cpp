// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCursor>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cipher/commands.h"
#include "core/key/key.h"
#include "core/key/key_material.h"
#include "tests/support/test_key.h"
#include "tests/ui/window_test_support.h"
#include "ui/memo_lines.h"
#include "ui/tform1.h"

namespace homofon {
namespace {

using testing::BoxCloser;
using testing::TemporaryDirectory;
using testing::TestApplication;

Text T(const char* utf8) { return DecodeUtf8(utf8).value(); }

// The lines of an area, read the way the commands read them.
std::vector<Text> LinesOf(QPlainTextEdit& memo) {
  const MemoLines lines(memo);
  std::vector<Text> all;
  for (std::size_t i = 0; i < lines.Count(); ++i) all.push_back(lines.LineAt(i));
  return all;
}

// The length is passed along because fromUcs4 would otherwise look for a terminating zero. Line
// feeds in the text become paragraph breaks in the area.
void SetText(QPlainTextEdit& memo, const Text& text) {
  memo.setPlainText(QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())));
}

// The press and the release are both delivered before this returns, and the command runs within
// them, so a test can read the target area on its next line.
void Press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// What "Koduj" keeps of a line with the default key: its symbols, in order.
Text KeepDefaultSymbols(const Text& line) {
  // A character outside the alphabet is dropped, with nothing put in its place, so the result may
  // be shorter than the line or empty.
  const Text symbols = DefaultAlphabetSymbols();
  Text kept;
  for (char32_t c : line) {
    if (symbols.find(c) != Text::npos) kept.push_back(c);
  }
  return kept;
}

class CommandsTest : public ::testing::Test {
 protected:
  // Qt needs the application object before the first widget is made, and Open makes a window.
  void SetUp() override { TestApplication(); }

  // Shows a new window and destroys the one before it, so a reference from an earlier call is no
  // longer valid. An empty command leaves the window its own: tests that replace only one command
  // still use the other button as usual.
  TForm1& Open(const std::filesystem::path& directory, Command encode = {}, Command decode = {}) {
    window_ = std::make_unique<TForm1>(directory, std::move(encode), std::move(decode));
    window_->show();
    return *window_;
  }

  // A directory and not a file: the window looks for both key libraries in it.
  const std::filesystem::path kDefaultKey = HOMOFON_BIN_DIR;

 private:
  // Owned by the fixture, so the window outlives the locals of a test body, such as its BoxCloser.
  std::unique_ptr<TForm1> window_;
};

// Each window (each run of the program) seeds its own generator: the first
// "Koduj" of one gives other codes than the first of another, and a second
// press other codes again.
TEST_F(CommandsTest, TheFirstKodujOfEveryWindowDrawsItsOwnCodes) {
  const Text text = T("Spotkanie o 12. Spotkanie o 15.");
  std::vector<std::vector<Text>> first_presses;
  // Each pass opens a fresh window, which stands for a new run of the program.
  for (int run = 0; run < 2; ++run) {
    TForm1& window = Open(kDefaultKey);
    SetText(*window.Memo1, text);
    Press(window.Button1);
    // Copied before the second press, which overwrites Memo2.
    first_presses.push_back(LinesOf(*window.Memo2));
    Press(window.Button1);
    EXPECT_NE(LinesOf(*window.Memo2), first_presses.back());
  }
  ASSERT_EQ(first_presses[0].size(), 1u);
  ASSERT_EQ(first_presses[1].size(), 1u);
  // A symbol takes three digits whichever of its codes is drawn, so the lengths must agree. The
  // difference checked next then lies in the codes chosen, not in lost symbols.
  EXPECT_EQ(first_presses[0][0].size(), first_presses[1][0].size());
  EXPECT_NE(first_presses[0], first_presses[1]);  // 3^27 outcomes
}

struct RoundTripCase {
  const char* name;
  // A string of its own and not a pointer, because the EverySymbol case is built at run time and a
  // pointer into that temporary would dangle.
  std::string text;
};

class DefaultKeyRoundTrip : public CommandsTest,
                            public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(DefaultKeyRoundTrip, KodujThenDekodujGivesBackTheSymbolsLineByLine) {
  TForm1& window = Open(kDefaultKey);
  BoxCloser closer;
  SetText(*window.Memo1, T(GetParam().text.c_str()));
  // Read back from the area instead of being cut from the case text, so that both sides count
  // lines alike: "x\n" is one line, and "first\n\n\nfourth\n\n" is five, three of them empty.
  const std::vector<Text> plain = LinesOf(*window.Memo1);

  Press(window.Button1);
  const std::vector<Text> codes = LinesOf(*window.Memo2);
  // Lines are compared by index below, so the counts must match first. A line with no symbols
  // still has to give a line, an empty one.
  ASSERT_EQ(codes.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    // Each kept symbol becomes three digits and dropped characters add nothing: a line that keeps
    // 12 symbols gives 36 digits.
    EXPECT_EQ(codes[i].size(), 3 * KeepDefaultSymbols(plain[i]).size()) << "line " << i;
    EXPECT_EQ(codes[i].find_first_not_of(U"0123456789"), Text::npos) << "line " << i;
  }

  Press(window.Button2);
  const std::vector<Text> decoded = LinesOf(*window.Memo3);
  ASSERT_EQ(decoded.size(), plain.size());
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(decoded[i], KeepDefaultSymbols(plain[i])) << "line " << i;
  }
  EXPECT_TRUE(closer.Seen().empty());
  // No override cursor may be left once both commands have ended.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DefaultKeyRoundTrip,
    ::testing::Values(RoundTripCase{"Empty", ""}, RoundTripCase{"OneLine", "Ala ma kota."},
                      RoundTripCase{"EndsWithBreak", "x\n"},
                      RoundTripCase{"EmptyLinesKept", "first\n\n\nfourth\n\n"},
                      RoundTripCase{"EverySymbol", EncodeUtf8(DefaultAlphabetSymbols())},
                      RoundTripCase{"PolishSentenceWhole", "Zażółć gęślą jaźń, 12:30!"},
                      RoundTripCase{"OthersDropped", "#$%&*+<=>[\\]^_`{|}~ a\tb\xC2\xA0é€"}),
    [](const auto& info) { return info.param.name; });

// Far past the 4,096 characters at which a line was once cut. Each area shows
// its long line on one row and its horizontal bar scrolls across it.
TEST_F(CommandsTest, LongLineEncodesAndDecodesWholeOnOneRowThatScrollsAcross) {
  TForm1& window = Open(kDefaultKey);
  Text line;
  const Text symbols = DefaultAlphabetSymbols();
  // Runs through the alphabet again and again, so nothing is dropped in encoding and the 10,000
  // symbols must give 30,000 digits.
  for (std::size_t i = 0; i < 10'000; ++i) line.push_back(symbols[i % symbols.size()]);
  SetText(*window.Memo1, line);
  Press(window.Button1);
  Press(window.Button2);
  EXPECT_EQ(LinesOf(*window.Memo1), std::vector<Text>{line});
  ASSERT_EQ(LinesOf(*window.Memo2).size(), 1u);
  EXPECT_EQ(LinesOf(*window.Memo2)[0].size(), 3 * line.size());
  EXPECT_EQ(LinesOf(*window.Memo3), std::vector<Text>{line});

  // Lets pending layout and resize events run, so that the scroll ranges measured below are up to
  // date.
  QCoreApplication::processEvents();
  for (QPlainTextEdit* memo : {window.Memo1, window.Memo2, window.Memo3}) {
    SCOPED_TRACE(memo->objectName().toStdString());
    // One layout line in the paragraph means that the text is not wrapped.
    EXPECT_EQ(memo->document()->firstBlock().layout()->lineCount(), 1);
    QScrollBar* bar = memo->horizontalScrollBar();
    EXPECT_GT(bar->maximum(), 10 * memo->viewport()->width());
    // A cursor at the start of the text serves as a marker: its rectangle is given relative to the
    // visible part, so it moves left as the area scrolls.
    const QTextCursor start(memo->document());
    EXPECT_GE(memo->cursorRect(start).left(), 0);
    bar->setValue(bar->maximum());
    EXPECT_EQ(bar->value(), bar->maximum());
    // The start must now lie far left of the visible part. With a maximum of 50,000, its left edge
    // has to be below -25,000, so a bar that moved without moving the text would fail here.
    EXPECT_LT(memo->cursorRect(start).left(), -bar->maximum() / 2);
  }
}

struct ReceivedCase {
  const char* name;
  const char* codes;  // from keys/default.key
  const char* text;
};

class FreshDekoduj : public CommandsTest, public ::testing::WithParamInterface<ReceivedCase> {};

// The codes are put straight into Memo2 of a new window, so "Dekoduj" has to load the key by
// itself and cannot lean on tables left by "Koduj".
TEST_P(FreshDekoduj, DecodesAReceivedTextWithoutAnyKoduj) {
  TForm1& window = Open(kDefaultKey);
  SetText(*window.Memo2, T(GetParam().codes));
  Press(window.Button2);
  // Compares the raw text and not the lines, so the break after the last line is checked as well.
  EXPECT_EQ(window.Memo3->toPlainText(), QString::fromUtf8(GetParam().text));
}

// The first two cases give the same text from different codes: 554 and 424 are both H, 614 and 755
// both i, 256 and 412 both "!". In StrayCharacter, 554 gives H, and the 6 left over is not joined
// to the 614 below it, which still gives i.
INSTANTIATE_TEST_SUITE_P(
    Texts, FreshDekoduj,
    ::testing::Values(ReceivedCase{"FirstColumns", "554614256", "Hi!\n"},
                      ReceivedCase{"LastColumns", "424755412", "Hi!\n"},
                      ReceivedCase{"TwoLines", "554\n614256\n", "H\ni!\n"},
                      ReceivedCase{"SpaceAndPolishLetters", "652092557", "ż Ł\n"},
                      // An unfinished group yields nothing and stays on its line.
                      ReceivedCase{"StrayCharacter", "5546\n614", "H\ni\n"}),
    [](const auto& info) { return info.param.name; });

// Sets the current directory for the life of the object.
class CurrentDirectory {
 public:
  // The old directory is stored in the initializer, before the body changes it; the other way
  // round, the destructor would restore the wrong one.
  explicit CurrentDirectory(const std::filesystem::path& directory)
      : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  // The current directory belongs to the whole process, so it is put back even when a failed
  // assertion ends the test early.
  ~CurrentDirectory() { std::filesystem::current_path(before_); }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path before_;
};

// When the system cannot say where the program lives, the window gets an empty
// directory and both commands run as with no key at all: a key in the current
// directory, found by a bare library name, must not stand in for it.
TEST_F(CommandsTest, UnknownProgramDirectoryReadsAsMissingLibrariesAndNoBox) {
  // Needs a name: an unnamed temporary would restore the directory at the end of this statement.
  const CurrentDirectory beside_the_default_key(kDefaultKey);
  TForm1& window = Open(std::filesystem::path());
  BoxCloser closer;
  SetText(*window.Memo1, T("abc\ndef\n"));
  Press(window.Button1);
  EXPECT_EQ(LinesOf(*window.Memo2), (std::vector<Text>{Text(), Text()}));
  // "Koduj" has left only empty lines here, so real groups of digits are put in; otherwise an
  // empty result would prove nothing about "Dekoduj".
  SetText(*window.Memo2, T("835661749\n\n"));
  Press(window.Button2);
  EXPECT_EQ(LinesOf(*window.Memo3), (std::vector<Text>{Text(), Text()}));
  // A box that was only queued would open now, before the check that there was none.
  QCoreApplication::processEvents();
  EXPECT_TRUE(closer.Seen().empty());
}

TEST_F(CommandsTest, MissingLibrariesGiveEmptyLinesAndNoBox) {
  // The directory exists but holds no libraries, unlike the empty path in the test above.
  TemporaryDirectory empty;
  TForm1& window = Open(empty.Path());
  BoxCloser closer;
  SetText(*window.Memo1, T("abc\ndef\n"));
  Press(window.Button1);
  EXPECT_EQ(LinesOf(*window.Memo2), (std::vector<Text>{Text(), Text()}));
  SetText(*window.Memo2, T("554614256\n\n"));
  Press(window.Button2);
  EXPECT_EQ(LinesOf(*window.Memo3), (std::vector<Text>{Text(), Text()}));
  QCoreApplication::processEvents();
  EXPECT_TRUE(closer.Seen().empty());
}

// A key whose symbols and codes are all outside ASCII: no-break spaces, Polish
// and Cyrillic letters, characters beyond U+FFFF. Reading an area as plain
// text, which turns a no-break space into a space, would lose codes.
Key NonLatinKey() {
  // Sixteen characters for rows 1 to 16. Later rows take a character counted from 0x3040, for
  // example 0x3051 for row 17, so no symbol occurs twice.
  const Text symbols = T("\xC2\xA0ąęółżźćńśЖЯЩ中文\xF0\x9F\x98\x80");
  // Ten different characters that stand in for the digits 0 to 9, in that order.
  const Text digits = T("\xC2\xA0żЯ\xF0\x9F\x98\x80Ωß€ñ中ł");
  Key key;
  for (int row = 1; row <= kSymbolRows; ++row) {
    key.alphabet[row] = row <= static_cast<int>(symbols.size())
                            ? Text(1, symbols[static_cast<std::size_t>(row - 1)])
                            : Text(1, static_cast<char32_t>(0x3040 + row));  // kana
    for (int column = 1; column <= kCodeColumns; ++column) {
      // Writes the number in base ten with the characters above: n = 123 gives the ones at 1, 2
      // and 3, and n = 0 gives three no-break spaces. Different numbers give different codes, and
      // n must stay within 0 to 999 for the first index to be in range.
      const int n = CodeIdentifier(row, column) - 1;
      key.code_table[row][column] = {digits[static_cast<std::size_t>(n / 100)],
                                     digits[static_cast<std::size_t>(n / 10 % 10)],
                                     digits[static_cast<std::size_t>(n % 10)]};
    }
  }
  return key;
}

TEST_F(CommandsTest, NoBreakSpacesAndNonLatinTextSurviveTheRoundTrip) {
  TemporaryDirectory directory;
  testing::WriteTestKey(directory.Path(), NonLatinKey(),
                        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  TForm1& window = Open(directory.Path());
  // The empty middle line and the no-break spaces at the end of the last one must come back too.
  const std::vector<Text> plain = {T("\xC2\xA0ą\xC2\xA0Ж\xF0\x9F\x98\x80中文"), T(""),
                                   T("żółć\xC2\xA0\xC2\xA0")};
  SetText(*window.Memo1, plain[0] + U"\n" + plain[1] + U"\n" + plain[2]);
  Press(window.Button1);
  // The paragraph's own text keeps U+00A0, while toPlainText would turn it into a space and the
  // search would miss it.
  EXPECT_NE(window.Memo2->document()->firstBlock().text().indexOf(QChar(0xA0)), -1);
  Press(window.Button2);
  EXPECT_EQ(LinesOf(*window.Memo3), plain);
}

using Failure = void (*)();

// The message has no final dot; the box adds one, so tests expect "injected failure."
void InjectedFailure() { throw std::runtime_error("injected failure"); }

// Forwards to a target and fails on a given append, as a command that runs out
// of memory midway would.
class FailingTarget final : public LineList {
 public:
  FailingTarget(LineList& target, int appends_before_failure, Failure fail)
      : target_(target), appends_left_(appends_before_failure), fail_(fail) {}
  std::size_t Count() const override { return target_.Count(); }
  Text LineAt(std::size_t index) const override { return target_.LineAt(index); }
  void Append(TextView line) override {
    // The count is tested before it is lowered: starting from 2, the first two appends see 2 and 1
    // and pass, and the third sees 0 and fails before its line is forwarded. After that the count
    // is negative, so the failure does not repeat.
    if (appends_left_-- == 0) fail_();
    target_.Append(line);
  }
  void Clear() override { target_.Clear(); }

 private:
  // Not owned: the target must outlive this wrapper, which FailingOnce creates for a single run.
  LineList& target_;
  int appends_left_;
  Failure fail_;
};

// The first run of `command` fails by `fail` after two lines; later runs are
// sound.
Command FailingOnce(Command command, Failure fail = InjectedFailure) {
  // Shared so that copies of the returned command use up the same single failure. A plain int
  // captured by value would be separate in each copy and could not be changed inside this lambda.
  auto failures_left = std::make_shared<int>(1);
  return [command, fail, failures_left](CipherState& state, const std::filesystem::path& directory,
                                        const LineList& source, LineList& target) {
    // The first run sees 1 and goes on to the failing target; later runs see 0 or less and pass
    // straight through.
    if ((*failures_left)-- <= 0) return command(state, directory, source, target);
    FailingTarget failing(target, 2, fail);
    command(state, directory, source, failing);
  };
}

TEST_F(CommandsTest, FailedKodujShowsOneBoxKeepsItsLinesAndTheWindowGoesOn) {
  TForm1& window = Open(kDefaultKey, FailingOnce(EncodeCommand));
  BoxCloser closer;
  SetText(*window.Memo1, T("ab\ncd\nef\ngh\n"));
  // Old text that must be gone afterwards: the two lines kept are those of the failed run, not
  // these.
  SetText(*window.Memo2, T("old codes\n"));
  Press(window.Button1);
  ASSERT_EQ(closer.Seen().size(), 1u);
  EXPECT_EQ(closer.Seen().front().text, QStringLiteral("injected failure."));
  EXPECT_EQ(closer.Seen().front().title, QStringLiteral("window_commands_test"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const std::vector<Text> kept = LinesOf(*window.Memo2);
  ASSERT_EQ(kept.size(), 2u);
  // Two symbols at three digits each.
  EXPECT_EQ(kept[0].size(), 6u);
  EXPECT_EQ(kept[1].size(), 6u);

  // The decoder reads what the failed command left: its tables were loaded.
  Press(window.Button2);
  EXPECT_EQ(LinesOf(*window.Memo3), (std::vector<Text>{U"ab", U"cd"}));
  // The failure is used up, so this press encodes all four lines in place of the two kept, and no
  // second box appears.
  Press(window.Button1);
  EXPECT_EQ(LinesOf(*window.Memo2).size(), 4u);
  EXPECT_EQ(closer.Seen().size(), 1u);
}

TEST_F(CommandsTest, FailedDekodujShowsOneBoxAndKeepsItsLines) {
  TForm1& window = Open(kDefaultKey, {}, FailingOnce(DecodeCommand));
  BoxCloser closer;
  // One code on each line, so the third append, the one for "!", is the one that fails.
  SetText(*window.Memo2, T("554\n614\n256\n"));
  Press(window.Button2);
  ASSERT_EQ(closer.Seen().size(), 1u);
  EXPECT_EQ(LinesOf(*window.Memo3), (std::vector<Text>{U"H", U"i"}));
  // The second run starts over from the first line; H and i must not appear twice.
  Press(window.Button2);
  EXPECT_EQ(LinesOf(*window.Memo3), (std::vector<Text>{U"H", U"i", U"!"}));
  EXPECT_EQ(closer.Seen().size(), 1u);
}

struct FailureCase {
  const char* name;
  // A plain function pointer, which is why the cases can use lambdas without captures.
  Failure fail;
  const char* shown;
};

class FailureInACommand : public CommandsTest, public ::testing::WithParamInterface<FailureCase> {};

// Whatever the library calls running out of memory, the person reads it in
// words; a failure that carries no message shows an empty box.
TEST_P(FailureInACommand, TheBoxSaysWhatWentWrong) {
  for (const bool encode : {true, false}) {
    SCOPED_TRACE(encode ? "Koduj" : "Dekoduj");
    // The second pass replaces the window of the first, so both commands are tried in a fresh
    // window, each with its one failure still to come.
    TForm1& window = encode ? Open(kDefaultKey, FailingOnce(EncodeCommand, GetParam().fail))
                            : Open(kDefaultKey, {}, FailingOnce(DecodeCommand, GetParam().fail));
    BoxCloser closer;
    // Both areas get three lines, so whichever command runs reaches the failing third append and
    // leaves two lines in its target.
    SetText(*window.Memo1, T("ab\ncd\nef\n"));
    SetText(*window.Memo2, T("835\n661\n749\n"));
    Press(encode ? window.Button1 : window.Button2);
    ASSERT_EQ(closer.Seen().size(), 1u);
    EXPECT_EQ(closer.Seen().front().text, QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(closer.Seen().front().icon, QMessageBox::Critical);
    EXPECT_EQ(LinesOf(encode ? *window.Memo2 : *window.Memo3).size(), 2u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

// bad_array_new_length derives from bad_alloc, so both give the same words. The text of a
// length_error is passed on with a dot added, and a thrown int has no text, so the box stays
// empty.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailureInACommand,
    ::testing::Values(
        FailureCase{"OutOfMemory", [] { throw std::bad_alloc(); }, "Out of memory."},
        FailureCase{"ArrayTooLong", [] { throw std::bad_array_new_length(); }, "Out of memory."},
        FailureCase{"LengthError", [] { throw std::length_error("vector::_M_realloc_insert"); },
                    "vector::_M_realloc_insert."},
        FailureCase{"NotAStandardException", [] { throw 42; }, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(CommandsTest, BusyCursorShowsWhileACommandRuns) {
  std::vector<int> shapes;
  // Holds a reference to shapes, while the window that keeps this command outlives the test body;
  // it may therefore run only during the presses below.
  const Command watch = [&shapes](CipherState&, const std::filesystem::path&, const LineList&,
                                  LineList&) {
    const QCursor* cursor = QApplication::overrideCursor();
    // -1 records that no override cursor was set, which makes the comparison below fail instead of
    // following a null pointer.
    shapes.push_back(cursor ? cursor->shape() : -1);
  };
  TForm1& window = Open(kDefaultKey, watch, watch);
  Press(window.Button1);
  Press(window.Button2);
  EXPECT_EQ(shapes, (std::vector<int>{Qt::WaitCursor, Qt::WaitCursor}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CommandsTest, TargetIsUpdatedOnceForManyLines) {
  TForm1& window = Open(kDefaultKey);
  Text text;
  for (int i = 0; i < 300; ++i) text += U"line\n";
  SetText(*window.Memo1, text);
  // Watches the target area's document and is attached before the press, so it counts the changes
  // that the command makes.
  QSignalSpy changes(window.Memo2->document(), &QTextDocument::contentsChange);
  Press(window.Button1);
  EXPECT_EQ(LinesOf(*window.Memo2).size(), 300u);
  // An update for each line would give some 300 changes; writing the whole text at once stays
  // within two.
  EXPECT_LE(changes.count(), 2);
}

}  // namespace
}  // namespace homofon
