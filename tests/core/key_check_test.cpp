// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/key_check.h"
#include "core/key/key_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/text/utf8_path.h"
#include "tests/support/crafted_libraries.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_key.h"

namespace homofon {
namespace {

using testing::TemporaryDirectory;

using testing::FillTestKey;
using testing::T;
using testing::TestKey;

// Builds a known sound key, breaks it in one chosen way, and compares the problems reported with a
// list in the exact order expected. One group of tests edits a key in memory and passes it to
// CheckKey. Another writes the two libraries to a temporary directory, spoils them, and passes the
// result of ReadKey to CheckKeyReading or CheckKeyFindings. The reread test also installs a hook
// that ReadKey calls, which is shared state, so it is cleared right after each reading.
struct ExpectedProblem {
  KeyProblemKind kind;
  // Column 0 stands for the alphabet and columns 1 to 3 for the code table, so {5, 0} is
  // alphabet[5] and {7, 2} is code_table[7][2].
  KeyEntry entry;
  // Left as {} when the problem concerns a single entry. For a duplicate it is the first place the
  // value occurs, while entry is the later repeat.
  KeyEntry other_entry;
};

struct BrokenKeyCase {
  const char* name;
  // Edits a private copy of the sound key in place, so one case can't affect the next.
  std::function<void(Key&)> break_key;
  std::vector<ExpectedProblem> expected;
};

// Compares position by position, so a right set of problems in the wrong order fails. Call it
// under a SCOPED_TRACE that names the case, since failures are reported from inside this function.
void ExpectProblems(const std::vector<KeyProblem>& actual,
                    const std::vector<ExpectedProblem>& expected) {
  // Stops here on a length mismatch, because the loop indexes actual by the size of expected.
  // ASSERT_EQ returns only from this helper, and the calling test goes on to its next case.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(actual[i].description);
    EXPECT_EQ(actual[i].kind, expected[i].kind);
    EXPECT_EQ(actual[i].entry.row, expected[i].entry.row);
    EXPECT_EQ(actual[i].entry.column, expected[i].entry.column);
    EXPECT_EQ(actual[i].other_entry.row, expected[i].other_entry.row);
    EXPECT_EQ(actual[i].other_entry.column, expected[i].other_entry.column);
    EXPECT_FALSE(actual[i].description.empty());
    // A description must fit on one line even when the faulty entry itself holds a line break, as
    // in the code "1\n2".
    EXPECT_EQ(actual[i].description.find('\n'), std::string::npos);
  }
}

// This is the baseline for the tables below: a problem in the unbroken key would turn up there as
// an unexpected extra.
TEST(KeyCheckTest, SoundKeyHasNoProblems) { EXPECT_TRUE(CheckKey(TestKey()).empty()); }

TEST(KeyCheckTest, NamesEachProblemWhereItIs) {
  using K = KeyProblemKind;
  const BrokenKeyCase cases[] = {
      {"empty symbol", [](Key& k) { k.alphabet[5].clear(); }, {{K::kEmptyEntry, {5, 0}, {}}}},
      {"empty code", [](Key& k) { k.code_table[7][2].clear(); }, {{K::kEmptyEntry, {7, 2}, {}}}},
      {"two-character symbol",
       [](Key& k) { k.alphabet[9] = T("ab"); },
       {{K::kSymbolNotOneCharacter, {9, 0}, {}}}},
      {"symbol in two rows",
       [](Key& k) { k.alphabet[40] = k.alphabet[3]; },
       {{K::kSymbolInTwoRows, {40, 0}, {3, 0}}}},
      {"symbol in three rows",
       [](Key& k) { k.alphabet[50] = k.alphabet[60] = k.alphabet[4]; },
       {{K::kSymbolInTwoRows, {50, 0}, {4, 0}}, {K::kSymbolInTwoRows, {60, 0}, {4, 0}}}},
      {"short code",
       [](Key& k) { k.code_table[10][3] = T("12"); },
       {{K::kCodeNotThreeCharacters, {10, 3}, {}}}},
      {"long code",
       [](Key& k) { k.code_table[94][1] = T("1234"); },
       {{K::kCodeNotThreeCharacters, {94, 1}, {}}}},
      {"code with a line break",
       [](Key& k) { k.code_table[11][1] = T("1\n2"); },
       {{K::kCodeWithLineBreak, {11, 1}, {}}}},
      {"code with a carriage return",
       [](Key& k) { k.code_table[12][2] = T("\r12"); },
       {{K::kCodeWithLineBreak, {12, 2}, {}}}},
      {"code in two rows",
       [](Key& k) { k.code_table[20][1] = k.code_table[2][3]; },
       {{K::kCodeUsedTwice, {20, 1}, {2, 3}}}},
      {"code twice in one row",
       [](Key& k) { k.code_table[30][3] = k.code_table[30][1]; },
       {{K::kCodeUsedTwice, {30, 3}, {30, 1}}}},
      {"U+FEFF as a symbol",
       [](Key& k) { k.alphabet[1] = Text(1, U'\uFEFF'); },
       {{K::kByteOrderMark, {1, 0}, {}}}},
      {"U+FEFF in a code",
       [](Key& k) { k.code_table[7][2] = T("\uFEFF12"); },
       {{K::kByteOrderMark, {7, 2}, {}}}},
      {"alphabet problems come first",
       [](Key& k) {
         // The code in row 1 is broken before the symbol in row 94, yet row 94 is expected first:
         // order follows the alphabet and then the codes, not the row number or the order of the
         // edits.
         k.code_table[1][1].clear();
         k.alphabet[94].clear();
       },
       {{K::kEmptyEntry, {94, 0}, {}}, {K::kEmptyEntry, {1, 1}, {}}}},
  };
  for (const BrokenKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Key key = TestKey();
    c.break_key(key);
    ExpectProblems(CheckKey(key), c.expected);
  }
}

TEST(KeyCheckTest, DescriptionsNameRowsColumnsAndEntries) {
  Key key = TestKey();
  // Row 2 column 3 holds "306", which now also stands in row 20 column 1. The description names
  // the earlier place first, although the problem's entry is the later one.
  key.code_table[20][1] = key.code_table[2][3];
  // The tab counts as one character, so the length given is 3, but the description shows it
  // escaped as \t to keep the text readable.
  key.alphabet[9] = T("a\tb");
  const std::vector<KeyProblem> problems = CheckKey(key);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].description,
            "row 9: the Alphabet entry \"a\\tb\" is 3 characters, not one, so no input character "
            "matches it");
  EXPECT_EQ(problems[1].description,
            "row 2 column 3 and row 20 column 1: the code \"306\" is in both, so it would decode "
            "to two symbols");
}

struct DirectoryCase {
  const char* name;
  // Receives a directory that already holds a sound pair, so a case only has to do the damage.
  std::function<void(const std::filesystem::path&)> spoil;
  std::vector<KeyProblemKind> expected;
};

// A library that does not open is one problem, not one per entry it would
// have filled; the other library is still checked entry by entry.
TEST(KeyCheckTest, ChecksTheLibrariesInADirectory) {
  using K = KeyProblemKind;
  namespace fs = std::filesystem;
  // The lambdas below capture these names by reference, so they have to outlive the table.
  const fs::path alphabet_name(kAlphabetLibraryName);
  const fs::path code_name(kCodeLibraryName);
  const DirectoryCase cases[] = {
      {"sound", [](const fs::path&) {}, {}},
      {"alphabet missing",
       [&](const fs::path& d) { fs::remove(d / alphabet_name); },
       {K::kLibraryMissing}},
      {"codes missing",
       [&](const fs::path& d) { fs::remove(d / code_name); },
       {K::kLibraryMissing}},
      {"both missing",
       [&](const fs::path& d) {
         fs::remove(d / alphabet_name);
         fs::remove(d / code_name);
       },
       {K::kLibraryMissing, K::kLibraryMissing}},
      {"alphabet is a directory",
       [&](const fs::path& d) {
         // The file has to go first, because a directory can't be created under a name that a file
         // holds.
         fs::remove(d / alphabet_name);
         fs::create_directory(d / alphabet_name);
       },
       {K::kLibraryUnreadable}},
      {"codes are not a library",
       [&](const fs::path& d) { std::ofstream(d / code_name, std::ios::binary) << "MZ garbage"; },
       {K::kLibraryMalformed}},
      {"codes are not a library, alphabet has an empty entry",
       [&](const fs::path& d) {
         Key key = TestKey();
         key.alphabet[2].clear();
         testing::WriteTestKey(d, key, fs::perms::owner_read | fs::perms::owner_write);
         // The temporary stream is closed at the end of this statement, so the file is complete
         // before ReadKey opens it. The library's problem is expected ahead of the alphabet's
         // empty entry.
         std::ofstream(d / code_name, std::ios::binary | std::ios::trunc) << "";
       },
       {K::kLibraryMalformed, K::kEmptyEntry}},
      {"a code changed inside the pair after it was written",
       [&](const fs::path& d) {
         Key changed = TestKey();
         changed.code_table[40][2] = T("X92");
         // The libraries hold the changed key but carry the fingerprint of the unchanged one.
         // "X92" is a valid code that repeats no other, so only the fingerprint gives the change
         // away.
         testing::WriteCraftedPair(d, changed, KeyFingerprint(TestKey()));
       },
       {K::kChangedSinceWritten}},
      {"a symbol changed inside the pair after it was written",
       [&](const fs::path& d) {
         Key changed = TestKey();
         // A swap keeps the same set of symbols, so no entry is empty or repeated. The case shows
         // that the fingerprint depends on which row a symbol is in.
         std::swap(changed.alphabet[3], changed.alphabet[4]);
         testing::WriteCraftedPair(d, changed, KeyFingerprint(TestKey()));
       },
       {K::kChangedSinceWritten}},
      {"a pair made elsewhere, without marks",
       [&](const fs::path& d) { testing::WriteCraftedPair(d, TestKey()); },
       {}},
  };
  for (const DirectoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryDirectory directory;
    testing::WriteTestKey(directory.Path(), TestKey(),
                          fs::perms::owner_read | fs::perms::owner_write);
    c.spoil(directory.Path());
    const std::vector<KeyProblem> problems =
        CheckKeyReading(directory.Path(), ReadKey(directory.Path()));
    std::vector<KeyProblemKind> kinds;
    for (const KeyProblem& problem : problems) kinds.push_back(problem.kind);
    EXPECT_EQ(kinds, c.expected);
  }
}

TEST(KeyCheckTest, LibraryProblemNamesTheFileAndTheDirectory) {
  TemporaryDirectory directory;
  // The directory is empty. ReadKey still returns a reading, and the failures come out as
  // problems, alphabet library first.
  const std::vector<KeyProblem> problems =
      CheckKeyFindings(directory.Path(), ReadKey(directory.Path()));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].description,
            "AlfabetDLL.dll is missing from " + PathToUtf8(directory.Path()));
  EXPECT_EQ(problems[1].description,
            "ListaKodowDL.dll is missing from " + PathToUtf8(directory.Path()));
}

TEST(KeyCheckTest, AChangedPairNamesBothFingerprints) {
  TemporaryDirectory directory;
  Key changed = TestKey();
  changed.code_table[1][1] = T("X01");
  testing::WriteCraftedPair(directory.Path(), changed, KeyFingerprint(TestKey()));
  const std::vector<KeyProblem> problems =
      CheckKeyFindings(directory.Path(), ReadKey(directory.Path()));
  ASSERT_EQ(problems.size(), 1u);
  // The fingerprint the pair was written with comes first, then the one worked out from the key as
  // read.
  EXPECT_EQ(problems[0].description,
            "AlfabetDLL.dll and ListaKodowDL.dll in " + PathToUtf8(directory.Path()) +
                " changed since they were written: they were written with key " +
                KeyFingerprint(TestKey()) + ", but the key read from them is " +
                KeyFingerprint(changed));
}

struct RereadCase {
  const char* name;
  bool alphabet_first;   // the new alphabet stands beside the old codes
  bool no_old_pair;      // the first pair in the directory: no old codes at all
  bool writer_finishes;  // the second library is put in place after the first reading
  int readings;          // how many times the pair is read
};

// A writer puts the two libraries in place one after the other; a reader in
// between reads again, and so sees one whole key, never a mix that it would
// refuse (with advice to build over the good new key).
TEST(KeyCheckTest, APairCaughtHalfReplacedIsReadAgain) {
  namespace fs = std::filesystem;
  const auto perms = fs::perms::owner_read | fs::perms::owner_write;
  // A mixed pair costs one extra reading if the writer finishes in time. If it stays mixed,
  // ReadKey stops after four readings and the mix is reported.
  const RereadCase cases[] = {
      {"new alphabet beside the old codes", true, false, true, 2},
      {"old alphabet beside the new codes", false, false, true, 2},
      {"new alphabet without codes yet", true, true, true, 2},
      {"a pair that stays mixed", true, false, false, 4},
  };
  // These two pairs are only sources to copy from. Each case assembles its own mixed pair in a
  // fresh directory.
  const TemporaryDirectory old_pair;
  testing::WriteTestKey(old_pair.Path(), TestKey(), perms);
  const TemporaryDirectory new_pair;
  testing::WriteTestKey(new_pair.Path(), testing::OtherTestKey(), perms);
  for (const RereadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryDirectory directory;
    const std::string_view first = c.alphabet_first ? kAlphabetLibraryName : kCodeLibraryName;
    const std::string_view second = c.alphabet_first ? kCodeLibraryName : kAlphabetLibraryName;
    // Removed, then copied: a copy over a file fails with some libraries.
    fs::remove(directory.Path() / second);
    fs::remove(directory.Path() / first);
    fs::copy_file(new_pair.Path() / first, directory.Path() / first);
    if (!c.no_old_pair) fs::copy_file(old_pair.Path() / second, directory.Path() / second);
    int readings = 0;
    // The hook runs once per reading. In a case where the writer finishes, the first call swaps in
    // the second library, the next reading finds a whole new pair, and the count ends at 2.
    SetKeyReadHook([&] {
      if (++readings == 1 && c.writer_finishes) {
        fs::remove(directory.Path() / second);
        fs::copy_file(new_pair.Path() / second, directory.Path() / second);
      }
    });
    const KeyReading reading = ReadKey(directory.Path());
    // The hook holds references to locals of this iteration, so it must be gone before they are.
    // Clearing it ahead of the assertions matters too, since a failed ASSERT_EQ leaves the test at
    // once.
    SetKeyReadHook({});
    EXPECT_EQ(readings, c.readings);
    const std::vector<KeyProblem> problems = CheckKeyFindings(directory.Path(), reading);
    if (c.writer_finishes) {
      for (const KeyProblem& problem : problems) ADD_FAILURE() << problem.description;
      // Having no problems is not enough, as the old pair would pass that as well. The fingerprint
      // shows that the new key was the one read.
      EXPECT_EQ(KeyFingerprint(reading.key), KeyFingerprint(testing::OtherTestKey()));
    } else {
      ASSERT_EQ(problems.size(), 1u);
      // A lasting mix is one problem about the pair as a whole, not a list of entries that
      // disagree.
      EXPECT_EQ(problems[0].kind, KeyProblemKind::kLibrariesOfTwoKeys);
    }
  }
  // A whole pair, or a pair made elsewhere, is read once.
  for (const bool marked : {true, false}) {
    const TemporaryDirectory directory;
    if (marked) {
      testing::WriteTestKey(directory.Path(), TestKey(), perms);
    } else {
      testing::WriteCraftedPair(directory.Path(), TestKey());
      // Compare "new alphabet without codes yet" above, where a lone alphabet is read twice. That
      // one came from WriteTestKey; this one was crafted without a fingerprint, and a missing
      // partner does not cause another reading.
      fs::remove(directory.Path() / kCodeLibraryName);
    }
    int readings = 0;
    SetKeyReadHook([&] { ++readings; });
    ReadKey(directory.Path());
    SetKeyReadHook({});
    EXPECT_EQ(readings, 1) << (marked ? "a whole pair" : "half a pair made elsewhere");
  }
}

TEST(KeyCheckTest, DirectoryCheckReadsTheKeyAsWritten) {
  TemporaryDirectory directory;
  const Key key = TestKey();
  testing::WriteTestKey(directory.Path(), key,
                        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const KeyReading reading = ReadKey(directory.Path());
  EXPECT_TRUE(CheckKeyReading(directory.Path(), reading).empty());
  // Compares the entries themselves rather than fingerprints, so a failure shows the differing
  // text.
  EXPECT_EQ(reading.key.alphabet, key.alphabet);
  EXPECT_EQ(reading.key.code_table, key.code_table);
}

}  // namespace
}  // namespace homofon
