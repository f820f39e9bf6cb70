// SPDX-License-Identifier: GPL-3.0-or-later
// keygen, check, show and build on keys in temporary directories.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/key/key.h"
#include "core/key/key_material.h"
#include "core/key/key_text.h"
#include "core/text/utf8_path.h"
#include "tests/cli/cli_run.h"
#include "tests/support/special_files.h"
#include "tests/support/test_key.h"

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

// A separator at the very end adds no empty last part: "a\nb\n" gives two parts, while "a\n\nb"
// gives three. So the count for a text whose lines all end in a line break is its number of lines.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

// Takes the 16 characters after the label in what check printed. Without the label the result is
// empty, so a test that compares two fingerprints should also know that check printed one.
std::string Fingerprint(const CliRun& check) {
  const std::string label = "fingerprint: ";
  const std::size_t at = check.out.find(label);
  return at == std::string::npos ? std::string() : check.out.substr(at + label.size(), 16);
}

// On Windows the files take the access rules of their directory instead,
// which std::filesystem does not show.
void ExpectOwnerOnly(const fs::path& file) {
  // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
  ASSERT_TRUE(fs::is_regular_file(file)) << file;
  if (FileModesAreKept()) {
    // The comparison is exact: one more bit for the group or for others fails it, and so does a
    // missing write bit for the owner.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write)
        << file;
  }
}

// Without --alphabet, the default key's alphabet; by name, the printable ASCII one.
TEST(CliKeygenTest, MakesASoundKeyOfDistinctDigitCodesForTheNamedAlphabet) {
  // Each case pairs the option with the symbols expected in row order. The ASCII list runs from
  // '!' to '~', which is 94 characters, one for each row; the space is not among them.
  const struct {
    std::vector<std::string> alphabet_option;
    Text symbols;
  } cases[] = {
      {{}, DefaultAlphabetSymbols()},
      {{"--alphabet", "ascii"},
       DecodeUtf8(
           "!\"#$%&'()*+,-./"
           "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~")
           .value()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alphabet_option.empty() ? "default" : "ascii");
    const TemporaryDirectory key;
    std::vector<std::string> args{"keygen", "--key", PathToUtf8(key.Path())};
    args.insert(args.end(), c.alphabet_option.begin(), c.alphabet_option.end());
    const CliRun keygen = RunCli(args);
    ASSERT_EQ(keygen.exit_status, 0) << keygen.err;
    ExpectOwnerOnly(key / kAlphabetLibraryName);
    ExpectOwnerOnly(key / kCodeLibraryName);

    const CliRun check = RunCli({"check", "--key", PathToUtf8(key.Path())});
    EXPECT_EQ(check.exit_status, 0) << check.out;
    EXPECT_NE(check.out.find("the key is sound"), std::string::npos) << check.out;

    const CliRun show = RunCli({"show", "--key", PathToUtf8(key.Path())});
    ASSERT_EQ(show.exit_status, 0) << show.err;
    // One line for each row of the key, with no heading or closing line.
    EXPECT_EQ(Split(show.out, '\n').size(), 94u);
    const Expected<Key> parsed = ParseKeyText(show.out);
    ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
    // Equal codes fall together in the set, so its size at the end tells whether all of them are
    // distinct.
    std::set<Text> codes;
    // Rows and columns of a key count from 1 and the symbols from 0, so row 1 is compared with
    // symbols.at(0). A list that is too short makes at() throw instead of reading past the end.
    for (int row = 1; row <= kSymbolRows; ++row) {
      EXPECT_EQ(parsed->alphabet[row], Text(1, c.symbols.at(row - 1)));
      for (int column = 1; column <= kCodeColumns; ++column) {
        const Text& code = parsed->code_table[row][column];
        EXPECT_EQ(code.size(), 3u);
        EXPECT_EQ(code.find_first_not_of(U"0123456789"), Text::npos) << EncodeUtf8(code);
        codes.insert(code);
      }
    }
    // 94 rows of three codes make 282. A single code used twice would leave 281.
    EXPECT_EQ(codes.size(), 282u);
  }
}

// Both runs have the same options, so a difference can come only from the generation itself. The
// fingerprints are compared as well as the texts, since people tell keys apart by them.
TEST(CliKeygenTest, TwoKeysDiffer) {
  const TemporaryDirectory first;
  const TemporaryDirectory second;
  ASSERT_EQ(RunCli({"keygen", "--key", PathToUtf8(first.Path())}).exit_status, 0);
  ASSERT_EQ(RunCli({"keygen", "--key", PathToUtf8(second.Path())}).exit_status, 0);
  EXPECT_NE(RunCli({"show", "--key", PathToUtf8(first.Path())}).out,
            RunCli({"show", "--key", PathToUtf8(second.Path())}).out);
  EXPECT_NE(Fingerprint(RunCli({"check", "--key", PathToUtf8(first.Path())})),
            Fingerprint(RunCli({"check", "--key", PathToUtf8(second.Path())})));
}

TEST(CliKeygenTest, UsesTheGivenAlphabetAndCodeCharacters) {
  const TemporaryDirectory work;
  // 94 symbols spread over CR LF lines, with a space, a tab, a backslash and
  // Greek letters among them; the line breaks are not symbols.
  std::string symbols = " \t\\";
  for (char c = 'a'; c <= 'z'; ++c) symbols += c;
  symbols += "\r\n";
  for (char c = 'A'; c <= 'Z'; ++c) symbols += c;
  symbols += "\n";
  for (char c = '0'; c <= '9'; ++c) symbols += c;
  symbols += "\n";
  // Thirty code points from alpha on, less the one skipped, are 29 symbols. With the 3 at the
  // start, 26 small letters, 26 capitals and 10 digits that makes 94, exactly the number of rows;
  // a change to one group has to be balanced in another.
  for (char32_t c = U'α'; c < U'α' + 30; ++c) {
    if (c == U'ς') continue;
    symbols += EncodeUtf8(Text(1, c));
  }
  const Text decoded = DecodeUtf8(symbols).value();
  WriteBytes(work / "alphabet.txt", symbols);

  // Neither "new" nor "key" exists yet, so keygen has to make both levels.
  const fs::path key = work / "new" / "key";  // made by keygen
  // Seven code characters are enough, as 7 * 7 * 7 = 343 covers the 282 codes, where six would
  // give 216. The last one takes two bytes in UTF-8, so the option must be counted and split by
  // characters, not bytes.
  const CliRun keygen = RunCli({"keygen", "--key", PathToUtf8(key), "--alphabet",
                                PathToUtf8(work / "alphabet.txt"), "--code-chars", "xyzXYZé"});
  ASSERT_EQ(keygen.exit_status, 0) << keygen.err;
  EXPECT_EQ(RunCli({"check", "--key", PathToUtf8(key)}).exit_status, 0);

  const Expected<Key> parsed = ParseKeyText(RunCli({"show", "--key", PathToUtf8(key)}).out);
  ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
  Text expected_symbols;
  // Only the line breaks are taken out. The space and the tab stay, so a keygen that trimmed white
  // space from the file would put every later symbol in the wrong row.
  for (const char32_t c : decoded) {
    if (c != U'\r' && c != U'\n') expected_symbols.push_back(c);
  }
  ASSERT_EQ(expected_symbols.size(), 94u);
  // The order of the file is the order of the rows: the first symbol, a space, belongs in row 1
  // and the tab in row 2.
  for (int row = 1; row <= kSymbolRows; ++row) {
    EXPECT_EQ(parsed->alphabet[row], Text(1, expected_symbols[row - 1])) << row;
    for (int column = 1; column <= kCodeColumns; ++column) {
      EXPECT_EQ(parsed->code_table[row][column].find_first_not_of(U"xyzXYZé"), Text::npos);
    }
  }
}

// The fingerprint can be compared with one made by any other SHA-256 tool
// from the output of show.
TEST(CliCheckTest, FingerprintIsTheStartOfTheSha256OfTheKeyText) {
  if (std::string_view(HOMOFON_SHA256SUM).empty()) {
    GTEST_SKIP() << "sha256sum runs on the build machine only, not reliably under wine; the "
                    "native build checks the fingerprint, and windows_agreement that both agree";
  }
  const TemporaryDirectory key;
  ASSERT_EQ(RunCli({"keygen", "--key", PathToUtf8(key.Path())}).exit_status, 0);
  const std::string show = RunCli({"show", "--key", PathToUtf8(key.Path())}).out;
  // Without arguments sha256sum hashes its standard input, so it sees the bytes that show printed,
  // line breaks included. It prints the digest first, in hexadecimal.
  const CliRun sha256sum = RunProgram(HOMOFON_SHA256SUM, {}, show);
  ASSERT_EQ(sha256sum.exit_status, 0);
  // 16 hexadecimal digits are the first 8 bytes of the 32-byte digest.
  EXPECT_EQ(Fingerprint(RunCli({"check", "--key", PathToUtf8(key.Path())})),
            sha256sum.out.substr(0, 16));
}

TEST(CliShowBuildTest, ShowBuildShowIsTheIdentity) {
  const TemporaryDirectory work;
  // A key of our own with escapes in it, and the build's default key.
  Key own;
  FillTestKey(own.alphabet, own.code_table);
  own.alphabet[1] = U"\t";  // row 60 already holds a backslash
  fs::create_directory(work / "own");
  WriteTestKey(work / "own", own, fs::perms::owner_read | fs::perms::owner_write);
  // The two sources are rebuilt under names of their own, while key.txt is written over for the
  // second. What has to agree is the text of the key; the bytes of the libraries are not compared.
  for (const fs::path& source : {work / "own", fs::path(HOMOFON_BIN_DIR)}) {
    SCOPED_TRACE(PathToUtf8(source));
    const CliRun first = RunCli({"show", "--key", PathToUtf8(source)});
    ASSERT_EQ(first.exit_status, 0) << first.err;
    WriteBytes(work / "key.txt", first.out);
    const fs::path rebuilt = work / ("rebuilt-" + PathToUtf8(source.filename()));
    const CliRun build =
        RunCli({"build", "--key", PathToUtf8(rebuilt), PathToUtf8(work / "key.txt")});
    ASSERT_EQ(build.exit_status, 0) << build.err;
    EXPECT_EQ(RunCli({"show", "--key", PathToUtf8(rebuilt)}).out, first.out);
  }
}

// One way to break a key and the line check should print for it. A case uses one of the two
// functions and leaves the other doing nothing.
struct CheckCase {
  const char* name;
  // Changes the key in memory, before its libraries are written.
  std::function<void(Key&)> break_key;
  // Changes the directory afterwards, for faults that lie in the files and not in the key's
  // contents.
  std::function<void(const fs::path&)> spoil_directory;
  // Only a part of the output, so that a case can stop before the name of the temporary directory.
  std::string expected_line;
};

TEST(CliCheckTest, NamesEachProblemOfABrokenKey) {
  const auto none_to_key = [](Key&) {};
  const auto none_to_directory = [](const fs::path&) {};
  // Each case must cause one problem and no other. The code with a line break is therefore three
  // characters long, or its length would be reported too. Where an entry is doubled, the earlier
  // place is named first: row 40 is the one changed to match row 3, and the line says "rows 3 and
  // 40".
  const CheckCase cases[] = {
      {"empty symbol", [](Key& k) { k.alphabet[5].clear(); }, none_to_directory,
       "row 5: the Alphabet entry is empty"},
      {"empty code", [](Key& k) { k.code_table[7][2].clear(); }, none_to_directory,
       "row 7 column 2: the code is empty"},
      {"two-character symbol", [](Key& k) { k.alphabet[9] = U"ab"; }, none_to_directory,
       "row 9: the Alphabet entry \"ab\" is 2 characters, not one"},
      {"symbol in two rows", [](Key& k) { k.alphabet[40] = k.alphabet[3]; }, none_to_directory,
       "rows 3 and 40: the symbol \"#\" is in both"},
      {"short code", [](Key& k) { k.code_table[10][3] = U"12"; }, none_to_directory,
       "row 10 column 3: the code \"12\" is 2 characters, not three"},
      {"long code", [](Key& k) { k.code_table[94][1] = U"1234"; }, none_to_directory,
       "row 94 column 1: the code \"1234\" is 4 characters, not three"},
      {"code with a line break", [](Key& k) { k.code_table[11][1] = U"1\n2"; }, none_to_directory,
       "row 11 column 1: the code \"1\\n2\" holds a line break"},
      {"code in two rows", [](Key& k) { k.code_table[20][1] = k.code_table[2][3]; },
       none_to_directory,
       "row 2 column 3 and row 20 column 1: the code \"306\" is in both, so it would decode to "
       "two symbols"},
      {"code twice in a row", [](Key& k) { k.code_table[30][3] = k.code_table[30][1]; },
       none_to_directory,
       "row 30 column 1 and row 30 column 3: the code \"088\" is in both, so it would decode to "
       "its symbol twice"},
      {"alphabet library missing", none_to_key,
       [](const fs::path& d) { fs::remove(d / kAlphabetLibraryName); },
       "AlfabetDLL.dll is missing from "},
      {"code library missing", none_to_key,
       [](const fs::path& d) { fs::remove(d / kCodeLibraryName); },
       "ListaKodowDL.dll is missing from "},
      {"alphabet library unreadable", none_to_key,
       [](const fs::path& d) {
         // The file has to go first, as a folder cannot take the name of an existing file. A
         // folder cannot be read as a file even by the superuser, whom a mode without read
         // permission would not stop.
         fs::remove(d / kAlphabetLibraryName);
         fs::create_directory(d / kAlphabetLibraryName);
       },
       "cannot be read"},
      {"code library malformed", none_to_key,
       [](const fs::path& d) { WriteBytes(d / kCodeLibraryName, "MZ and nothing else"); },
       "is not a well-formed string library"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryDirectory key;
    Key broken;
    // Every case starts from the same sound key, so the single change made below is all that check
    // can find.
    FillTestKey(broken.alphabet, broken.code_table);
    c.break_key(broken);
    WriteTestKey(key.Path(), broken, fs::perms::owner_read | fs::perms::owner_write);
    c.spoil_directory(key.Path());

    const CliRun check = RunCli({"check", "--key", PathToUtf8(key.Path())});
    EXPECT_EQ(check.exit_status, 1);
    EXPECT_NE(check.out.find(c.expected_line), std::string::npos) << check.out;
    // Exactly the one problem: nothing else is reported as broken.
    EXPECT_NE(check.out.find("the key is not sound: 1 problem\n"), std::string::npos) << check.out;
    // The fingerprint is printed for a broken key as well, even when one of its libraries is
    // missing or unreadable.
    EXPECT_EQ(Fingerprint(check).size(), 16u);
  }
}

// Names that are not ASCII go from the command line to the file system as
// the same characters on every platform: the key directory and the key file.
TEST(CliKeyDirectoryTest, NamesWithPolishLettersAndADash) {
  const TemporaryDirectory work;
  // The u8 prefix makes the path from UTF-8 on every platform. A plain literal would be read in
  // the system's code page on Windows and could name another directory.
  const fs::path key = work.Path() / fs::path(u8"Żółw — klucz");
  const CliRun keygen = RunCli({"keygen", "--key", PathToUtf8(key)});
  ASSERT_EQ(keygen.exit_status, 0) << keygen.err;
  EXPECT_TRUE(fs::is_regular_file(key / kAlphabetLibraryName));
  EXPECT_TRUE(fs::is_regular_file(key / kCodeLibraryName));

  const CliRun encoded = RunCli({"encode", "--key", PathToUtf8(key)}, "Homofon\n");
  ASSERT_EQ(encoded.exit_status, 0) << encoded.err;
  EXPECT_EQ(RunCli({"decode", "--key", PathToUtf8(key)}, encoded.out).out, "Homofon\n");

  const fs::path key_file = work.Path() / fs::path(u8"klucz źdźbła.txt");
  WriteBytes(key_file, RunCli({"show", "--key", PathToUtf8(key)}).out);
  const fs::path copy = work.Path() / fs::path(u8"Źdźbło — kopia");
  // The copy goes through two more such names: a key file to read and a directory that build has
  // to make.
  const CliRun build = RunCli({"build", "--key", PathToUtf8(copy), PathToUtf8(key_file)});
  ASSERT_EQ(build.exit_status, 0) << build.err;
  const CliRun original_check = RunCli({"check", "--key", PathToUtf8(key)});
  EXPECT_EQ(original_check.exit_status, 0) << original_check.out;
  // The whole output is compared although the directories differ, so the report on a sound key
  // must not name its directory.
  EXPECT_EQ(RunCli({"check", "--key", PathToUtf8(copy)}).out, original_check.out);

  // A message names such a directory in the same characters.
  const fs::path missing = work.Path() / fs::path(u8"Żółw — brak");
  const CliRun absent = RunCli({"encode", "--key", PathToUtf8(missing)}, "abc\n");
  EXPECT_NE(absent.err.find("the key directory " + PathToUtf8(missing) + " does not exist"),
            std::string::npos)
      << absent.err;
}

// Only another writer is worth waiting for. On Windows the lock is a hidden
// file in the key directory, and a folder of that name once made keygen and
// build wait for ever; elsewhere the lock sits on the directory itself.
TEST(CliKeygenTest, ALockThatCannotBeTakenIsAnErrorAtOnce) {
  const TemporaryDirectory work;
  // Making the folder also makes the key directory, so keygen finds one that exists and is not
  // empty but holds no library.
  fs::create_directories(work / "key" / ".homofon-lock");
  const CliRun keygen = RunCli({"keygen", "--key", PathToUtf8(work / "key")});
#ifdef _WIN32
  EXPECT_EQ(keygen.exit_status, 1) << keygen.err;
  EXPECT_NE(
      keygen.err.find("cannot write the key to " + PathToUtf8(work / "key") + ": cannot lock"),
      std::string::npos)
      << keygen.err;
  EXPECT_NE(keygen.err.find(".homofon-lock is a folder, where the lock file goes"),
            std::string::npos)
      << keygen.err;
  // A wait would announce itself, so the missing word shows that keygen gave up at once instead of
  // trying again.
  EXPECT_EQ(keygen.err.find("waiting"), std::string::npos) << keygen.err;
  // The lock comes before the writing: when it fails, no alphabet library may be left behind.
  EXPECT_FALSE(fs::exists(work / "key" / kAlphabetLibraryName));
#else
  // Here the name means nothing to the lock, and the folder must not keep the key from being
  // written beside it.
  EXPECT_EQ(keygen.exit_status, 0) << keygen.err;
#endif
}

TEST(CliCheckTest, TheDefaultKeyIsSoundAndReadBesideTheProgram) {
  const CliRun by_default = RunCli({"check"});
  EXPECT_EQ(by_default.exit_status, 0) << by_default.out;
  // The same key named by its directory gives the same report, which shows where check looks when
  // it has no --key.
  EXPECT_EQ(by_default.out, RunCli({"check", "--key", HOMOFON_BIN_DIR}).out);
}

}  // namespace
}  // namespace homofon::testing
