// SPDX-License-Identifier: GPL-3.0-or-later
// Bad input and refusals: each gives its error and exit status and writes
// nothing, neither on standard output nor into the key directory.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/key/key.h"
#include "core/key/key_text.h"
#include "core/text/utf8_path.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_key.h"

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

// Runs the commands on bad input, damaged or missing key libraries and unsuitable arguments, and
// checks what they report and what they leave behind. Most tests walk a table of cases, set up a
// temporary directory, run the command line through RunCli and compare exit status and both output
// streams. Status 2 stands for unusable input or arguments and 1 for a key or output that failed.
// Where a command could write a key, the key directory is also checked, since a refusal must leave
// it untouched or not create it at all.
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// Looks for the message anywhere in standard error but wants the program's name at position 0, so
// nothing may be printed ahead of it. Standard output must be empty, and a failure shows only its
// first 200 bytes.
void ExpectFailure(const CliRun& run, int exit_status, const std::string& message) {
  EXPECT_EQ(run.exit_status, exit_status) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out.substr(0, 200);
  EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("homofon-cli: "), 0u) << run.err;
}

struct InvalidUtf8Case {
  const char* name;
  std::string input;
  std::size_t sound_bytes;  // the lines before the faulty one, which are written
  // Counted from 1, unlike the offset.
  std::size_t line;
  // Counted from 0 over the whole input, not within the line, and points at the first byte of the
  // faulty sequence. In "ab\n\xc3(" that is 3, the lead byte, and not 4, where the sequence
  // breaks.
  std::size_t offset;
};

// Each input is run twice: whole, which must fail, and cut to its sound lines, which must succeed.
// The failed run must have written just what the second one writes, so a fault stops the output at
// a line boundary without losing earlier lines.
TEST(CliRefusalTest, InvalidUtf8NamesLineAndByteOffsetAfterWritingTheLinesBeforeIt) {
  const TemporaryDirectory key;
  WriteTestKey(key.Path(), TestKey(), kOwnerOnly);
  // Past the first mebibyte the offset must still count from the start.
  const std::string far_prefix = std::string(3 << 19, 'a') + "\n" + std::string(1000, 'b');
  const InvalidUtf8Case cases[] = {
      {"a stray byte first", "\xff", 0, 1, 0},
      {"a truncated sequence", "ab\n\xc3(", 3, 2, 3},
      {"a surrogate", "ok\xed\xa0\x80", 0, 1, 2},
      {"an overlong slash", "x\r\n\xc0\xaf", 3, 2, 3},
      {"sequence cut by a line break", "abc\xe2\x82\n", 0, 1, 3},
      {"sequence cut by the end", "abc\n\xe2\x82", 4, 2, 4},
      {"far into a big input", far_prefix + "\x80\n", (3 << 19) + 1, 2, far_prefix.size()},
  };
  for (const char* command : {"encode", "decode"}) {
    for (const InvalidUtf8Case& c : cases) {
      SCOPED_TRACE(std::string(command) + ": " + c.name);
      const std::vector<std::string> args{command, "--key", PathToUtf8(key.Path())};
      const CliRun run = RunCli(args, c.input);
      EXPECT_EQ(run.exit_status, 2) << run.err;
      // Standard error is compared whole, so a second message or extra advice would fail too.
      EXPECT_EQ(run.err, "homofon-cli: standard input, line " + std::to_string(c.line) +
                             ": not valid UTF-8 at byte offset " + std::to_string(c.offset) + "\n");
      // With sound_bytes 0 this is a run on empty input, which must succeed and sets the expected
      // output for a fault on the first line.
      const CliRun sound = RunCli(args, c.input.substr(0, c.sound_bytes));
      ASSERT_EQ(sound.exit_status, 0);
      // The codes drawn may differ between the two runs, but the number of bytes may not.
      EXPECT_EQ(run.out.size(), sound.out.size());
      // Every encode draws its own codes: the lines written are compared by
      // what they decode to.
      const auto read = [&](const std::string& out) {
        // Wrapping the literal in a std::string makes this compare text; two char pointers would
        // compare addresses.
        return command == std::string("encode")
                   ? RunCli({"decode", "--key", PathToUtf8(key.Path())}, out).out
                   : out;
      };
      // A plain comparison inside EXPECT_TRUE keeps a failure from printing both strings, which
      // run past a mebibyte in the last case.
      EXPECT_TRUE(read(run.out) == read(sound.out)) << run.out.size() << " bytes written";
    }
  }
}

TEST(CliRefusalTest, AMissingLibraryIsNamedWithItsDirectory) {
  for (const std::string_view missing : {kAlphabetLibraryName, kCodeLibraryName}) {
    // A new key for each library, because the one below is removed for good.
    const TemporaryDirectory key;
    WriteTestKey(key.Path(), TestKey(), kOwnerOnly);
    fs::remove(key / missing);
    for (const char* command : {"encode", "decode", "show"}) {
      SCOPED_TRACE(std::string(command) + " without " + std::string(missing));
      // The expected text ends in a line break, so the directory must be the last thing on its
      // line. The status is 1, since the key is at fault and not the input.
      ExpectFailure(RunCli({command, "--key", PathToUtf8(key.Path())}, "abc\n"), 1,
                    std::string(missing) + " is missing from " + PathToUtf8(key.Path()) + "\n");
    }
  }
}

TEST(CliRefusalTest, AnUnreadableLibraryIsNamed) {
  const TemporaryDirectory key;
  WriteTestKey(key.Path(), TestKey(), kOwnerOnly);
  // The file is there and can be opened, so the failure has to come from its content; the other
  // library stays sound.
  WriteBytes(key / kCodeLibraryName, "not a library");
  ExpectFailure(
      RunCli({"encode", "--key", PathToUtf8(key.Path())}, "abc\n"), 1,
      "ListaKodowDL.dll in " + PathToUtf8(key.Path()) + " is not a well-formed string library");
}

struct OverwriteCase {
  const char* name;
  std::vector<std::string> args;  // the key directory and the key file are added
  std::string_view existing;      // the one library already there, or both when empty
};

// A library in the key directory may hold the only copy of a secret key.
TEST(CliRefusalTest, ExistingLibrariesAreReplacedOnlyWithForce) {
  // An empty existing field keeps both libraries. The half-key cases matter because one library
  // alone must also stop keygen, with a different message.
  const OverwriteCase cases[] = {
      {"keygen over a whole key", {"keygen"}, {}},
      {"keygen over the alphabet alone", {"keygen"}, kAlphabetLibraryName},
      {"keygen over the codes alone", {"keygen"}, kCodeLibraryName},
      {"build over a whole key", {"build"}, {}},
  };
  for (const OverwriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryDirectory work;
    const fs::path key = work / "key";
    fs::create_directory(key);
    WriteTestKey(key, TestKey(), kOwnerOnly);
    if (!c.existing.empty()) {
      for (const std::string_view name : {kAlphabetLibraryName, kCodeLibraryName}) {
        // Removes the partner of the library the case keeps, leaving half a pair.
        if (name != c.existing) fs::remove(key / name);
      }
    }
    Key other = TestKey();
    // Swapping two rows gives a key that differs from the one in place. Without that a forced
    // build would write the same key again and the check for a change below would fail.
    std::swap(other.code_table[1], other.code_table[2]);
    WriteBytes(work / "other.key", FormatKeyText(other));

    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--key", PathToUtf8(key)});
    // Only build takes a key file; keygen makes its own key.
    if (args.front() == "build") args.push_back(PathToUtf8(work / "other.key"));
    // Taken before the refused run. It has to tell contents apart and not just names, as a forced
    // run over a whole key leaves the same two names.
    const auto before = DirectoryFiles(key);
    // Half a pair cannot be shown, so its message does not advise a copy by show.
    ExpectFailure(
        RunCli(args), 1,
        c.existing.empty()
            ? std::string("already holds AlfabetDLL.dll and ListaKodowDL.dll; nothing "
                          "written. They may hold the only copy of a key: keep a copy")
            : "holds " + std::string(c.existing) + " without its partner; nothing written");
    EXPECT_EQ(DirectoryFiles(key), before);

    // The same arguments are run again with only this added, so the option alone turns the refusal
    // into a replacement.
    args.push_back("--force");
    const CliRun forced = RunCli(args);
    EXPECT_EQ(forced.exit_status, 0) << forced.err;
    EXPECT_NE(DirectoryFiles(key), before);
    // Where half a pair was there, the partner is now written as well, and no third file is left
    // over.
    EXPECT_EQ(DirectoryFiles(key).size(), 2u);
  }
}

TEST(CliRefusalTest, BuildRefusesAnUnsoundKeyUnlessForced) {
  const TemporaryDirectory work;
  Key unsound = TestKey();
  // Gives two cells the same code, so it could not be decoded to one symbol. The message must name
  // both cells, with the indexes used here, counted from 0.
  unsound.code_table[20][1] = unsound.code_table[2][3];
  WriteBytes(work / "unsound.key", FormatKeyText(unsound));
  const fs::path key = work / "key";

  const CliRun refused =
      RunCli({"build", "--key", PathToUtf8(key), PathToUtf8(work / "unsound.key")});
  ExpectFailure(refused, 1, "row 2 column 3 and row 20 column 1");
  EXPECT_NE(refused.err.find("nothing written"), std::string::npos);
  // The directory did not exist before, and a refusal must not create it even empty.
  EXPECT_FALSE(fs::exists(key));

  const CliRun forced =
      RunCli({"build", "--force", "--key", PathToUtf8(key), PathToUtf8(work / "unsound.key")});
  EXPECT_EQ(forced.exit_status, 0) << forced.err;
  // Force gets the key written but does not make it sound: check still reports it with status 1.
  EXPECT_EQ(RunCli({"check", "--key", PathToUtf8(key)}).exit_status, 1);
}

struct BadInputCase {
  const char* name;
  // Written to the input file before each run, even when empty, so a case that names FILE finds
  // one.
  std::string file_content;
  std::vector<std::string> args;  // "FILE" stands for the file, "KEY" for the key directory
  // A leading "FILE" is replaced by the real path before the search.
  std::string message;
};

TEST(CliRefusalTest, BadFilesAndArgumentsAreUsageErrors) {
  Key sound = TestKey();
  std::string three_fields = FormatKeyText(sound);
  const std::size_t third_line = three_fields.find('\n', three_fields.find('\n') + 1) + 1;
  three_fields.erase(three_fields.find('\t', third_line), 4);  // drops "\t" and one code
  std::string ascii_alphabet;
  // From '!' (33) to '~' (126) makes 94 symbols, the number an alphabet needs. Dropping the first
  // leaves 93, and adding one two-byte letter to all of them makes 95, as symbols are counted and
  // not bytes.
  for (char c = '!'; c <= '~'; ++c) ascii_alphabet += c;

  // In the repeat case '!' is dropped, so '~' is character 93; the line break after it is not
  // counted and the second '~' is 94. Six code characters make 6 * 6 * 6 = 216 codes, which is too
  // few.
  const BadInputCase cases[] = {
      {"key file with a short line",
       three_fields,
       {"build", "--key", "KEY", "FILE"},
       "FILE:3: 3 fields instead of 4"},
      {"missing key file", {}, {"build", "--key", "KEY", "KEY/none.key"}, "cannot read"},
      {"alphabet one short",
       ascii_alphabet.substr(1),
       {"keygen", "--key", "KEY", "--alphabet", "FILE"},
       "it holds 93 symbols"},
      {"alphabet one too many",
       ascii_alphabet + "\xc3\xa9",
       {"keygen", "--key", "KEY", "--alphabet", "FILE"},
       "it holds 95 symbols"},
      {"alphabet with a repeat",
       ascii_alphabet.substr(1) + "\n~",
       {"keygen", "--key", "KEY", "--alphabet", "FILE"},
       "the symbol \"~\" is there twice, as characters 93 and 94"},
      {"alphabet not UTF-8",
       ascii_alphabet.substr(1) + "\xff",
       {"keygen", "--key", "KEY", "--alphabet", "FILE"},
       "not valid UTF-8 at byte offset 93"},
      {"too few code characters",
       {},
       {"keygen", "--key", "KEY", "--code-chars", "abcdef"},
       "6 characters make only 216 codes"},
      {"repeated code character",
       {},
       {"keygen", "--key", "KEY", "--code-chars", "abcdefga"},
       "\"a\" is there twice, as characters 1 and 8"},
      {"line break in code characters",
       {},
       {"keygen", "--key", "KEY", "--code-chars", "abc\ndefg"},
       "line break"},
      {"no subcommand", {}, {}, "A subcommand is required"},
      {"unknown option", {}, {"encode", "--bogus"}, "--bogus"},
      {"build without a key file", {}, {"build", "--key", "KEY"}, "KEYFILE is required"},
  };
  for (const BadInputCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryDirectory work;
    const std::string file = PathToUtf8(work / "input");
    const std::string key = PathToUtf8(work / "key");
    WriteBytes(file, c.file_content);
    std::vector<std::string> args;
    for (std::string arg : c.args) {
      if (arg == "FILE") arg = file;
      // Matched as a prefix, so "KEY/none.key" becomes a path inside the key directory, whereas
      // "FILE" has to be the whole argument.
      if (arg.starts_with("KEY")) arg.replace(0, 3, key);
      args.push_back(arg);
    }
    std::string message = c.message;
    if (message.starts_with("FILE")) message.replace(0, 4, file);
    const CliRun run = RunCli(args);
    EXPECT_EQ(run.exit_status, 2) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    // The key directory is never made by the test, so finding it here would mean that a refused
    // command had begun to write.
    EXPECT_FALSE(fs::exists(key));
  }
}

// One rule for every command: 2 for what the user gave that cannot be used
// (an input or a --key that is not what it must be, an empty name), 1 for a
// key or an output that failed, 0 when done; a reader that stops early
// (`| head`) is no failure.
TEST(CliRefusalTest, ExitStatusesFollowOneRuleInEveryCommand) {
  // The reader_gone cases expect status 0 and silence, which sets a reader that stops early apart
  // from an output that cannot be written, status 1.
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "KEY": a sound key; "FILE": a text file; "DIR": a directory
    bool reader_gone;               // standard output is a pipe whose reader has gone
    int exit_status;
    std::string message;  // in standard error; "" for nothing at all
  };
  // A missing key directory gives 1, but a --key that names a file gives 2: the first is a key
  // that failed, the second an argument that cannot be what it must be.
  const Case cases[] = {
      {"encode of a missing input",
       {"encode", "--key", "KEY", "DIR/none.txt"},
       false,
       2,
       "cannot read DIR/none.txt"},
      {"encode of a directory", {"encode", "--key", "KEY", "DIR"}, false, 2, "cannot read DIR"},
      {"decode of a directory", {"decode", "--key", "KEY", "DIR"}, false, 2, "cannot read DIR"},
      {"encode with --key naming a file",
       {"encode", "--key", "FILE"},
       false,
       2,
       "FILE is not a directory"},
      {"show with --key naming a file",
       {"show", "--key", "FILE"},
       false,
       2,
       "FILE is not a directory"},
      {"check with --key naming a file",
       {"check", "--key", "FILE"},
       false,
       2,
       "FILE is not a directory"},
      {"keygen with --key naming a file",
       {"keygen", "--key", "FILE"},
       false,
       2,
       "FILE is not a directory"},
      {"build with --key naming a file",
       {"build", "--key", "FILE", "DIR/key.txt"},
       false,
       2,
       "FILE is not a directory"},
      {"an empty -o",
       {"encode", "--key", "KEY", "FILE", "-o", ""},
       false,
       2,
       "--output: must not be empty"},
      {"an empty --key", {"encode", "--key", "", "FILE"}, false, 2, "--key: must not be empty"},
      {"a missing key directory",
       {"encode", "--key", "DIR/none", "FILE"},
       false,
       1,
       "does not exist"},
      {"-o into a missing directory",
       {"encode", "--key", "KEY", "FILE", "-o", "DIR/none/out"},
       false,
       1,
       "cannot write DIR/none/out"},
      {"encode to a reader that has gone", {"encode", "--key", "KEY", "FILE"}, true, 0, ""},
      {"decode to a reader that has gone", {"decode", "--key", "KEY", "FILE"}, true, 0, ""},
      {"show to a reader that has gone", {"show", "--key", "KEY"}, true, 0, ""},
      {"check to a reader that has gone", {"check", "--key", "KEY"}, true, 0, ""},
      {"help to a reader that has gone", {"--help"}, true, 0, ""},
  };
  const TemporaryDirectory work;
  const std::string key = PathToUtf8(work / "key");
  WriteTestKey(work / "key", TestKey(), kOwnerOnly);
  const std::string text_file = PathToUtf8(work / "text.txt");
  WriteBytes(text_file, "Hello, world\n");
  // A sound key file, so that the build case can fail only over its --key.
  WriteBytes(work / "key.txt", FormatKeyText(TestKey()));
  // "KEY" counts only as the whole text, while "FILE" and "DIR" are replaced wherever they occur.
  // The same function serves arguments and messages, so "cannot read DIR/none.txt" is checked
  // against the real path.
  const auto expand = [&](std::string text) {
    if (text == "KEY") return key;
    for (const auto& [token, value] : {std::pair<std::string, std::string>{"FILE", text_file},
                                       {"DIR", PathToUtf8(work.Path())}}) {
      for (std::size_t at; (at = text.find(token)) != std::string::npos;) {
        text.replace(at, token.size(), value);
      }
    }
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(expand(arg));
    const CliRun run = c.reader_gone ? RunCliReaderGone(args) : RunCli(args);
    EXPECT_EQ(run.exit_status, c.exit_status) << run.err;
    // An empty message needs its own branch, because searching for an empty string succeeds in any
    // text.
    if (c.message.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_EQ(run.err.find("homofon-cli: "), 0u) << run.err;
      EXPECT_NE(run.err.find(expand(c.message)), std::string::npos) << run.err;
    }
    // Output is checked only for failures; the cases with status 0 here are those whose reader has
    // gone.
    if (c.exit_status != 0) {
      EXPECT_EQ(run.out, "");
    }
  }
}

TEST(CliRefusalTest, HelpDocumentsTheExitStatusesOfEveryCommand) {
  for (const char* command : {"", "encode", "decode", "show", "check", "keygen", "build"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args;
    // The empty name stands for the program's own help, asked for without a subcommand.
    if (*command != '\0') args.push_back(command);
    args.push_back("--help");
    const CliRun help = RunCli(args);
    EXPECT_EQ(help.exit_status, 0);
    // The spaces around each digit tie the match to an entry of the status list, so a digit
    // elsewhere in the help does not count.
    for (const char* status : {"Exit status:", "  0  ", "  1  ", "  2  "}) {
      EXPECT_NE(help.out.find(status), std::string::npos) << help.out;
    }
  }
}

// The version that packaging stamps on the package comes from the same place,
// and the licence follows it, as the manual page shows it.
TEST(CliRefusalTest, VersionIsTheProjectsAndNeedsNoCommand) {
  const CliRun version = RunCli({"--version"});
  EXPECT_EQ(version.exit_status, 0) << version.err;
  // The version is joined to the text at compile time, and the line break after it makes a longer
  // version string fail.
  EXPECT_TRUE(version.out.starts_with("homofon-cli " HOMOFON_VERSION "\n")) << version.out;
  for (const char* term : {"GPL-3.0-or-later", "version 3 or later", "NO WARRANTY"}) {
    EXPECT_NE(version.out.find(term), std::string::npos) << term << " in " << version.out;
  }
}

}  // namespace
}  // namespace homofon::testing
