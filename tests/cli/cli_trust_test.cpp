// SPDX-License-Identifier: GPL-3.0-or-later
// What homofon-cli must never do with a person's key and output: report a
// failure as success, leave a mixed or half-written key, or use a damaged
// one. One row per way it once did.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/homofon_cli.h"
#include "core/key/key.h"
#include "core/key/key_store.h"
#include "core/key/key_text.h"
#include "core/text/utf8_path.h"
#include "tests/cli/cli_run.h"
#include "tests/support/crafted_libraries.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_key.h"

// posix_spawn takes the child's environment as an argument. POSIX leaves it to the program to
// declare this array, which hands the children the test's own environment.
extern char** environ;

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
// The alphabet library's name with a dot before it and a homofon-tmp ending. The rows that use it
// expect check to name such a file and keygen --force to remove it.
constexpr std::string_view kTemporary = ".AlfabetDLL.dll.homofon-tmp-abc123";

// Setups: `work` is a fresh directory; the key directory is work/key.
void SoundKey(const fs::path& work) { WriteTestKey(work / "key", TestKey(), kOwnerOnly); }

void UnsoundKey(const fs::path& work) {
  Key key = TestKey();
  // Row 2's first code becomes a copy of row 1's, which is 001 in the test key, so one code stands
  // for two symbols. The encode row expects this to count as 1 problem and the key to be used all
  // the same.
  key.code_table[2][1] = key.code_table[1][1];
  WriteTestKey(work / "key", key, kOwnerOnly);
}

void MixedPair(const fs::path& work) {
  SoundKey(work);
  WriteTestKey(work / "other", OtherTestKey(), kOwnerOnly);
  // Only the code library is replaced: the alphabet stays the test key's and the codes become the
  // other key's. Each file is whole in itself, so only a comparison of the two can tell. Without
  // overwrite_existing the copy would fail, as the target is already there.
  fs::copy_file(work / "other" / kCodeLibraryName, work / "key" / kCodeLibraryName,
                fs::copy_options::overwrite_existing);
}

void AlphabetCutTo700Bytes(const fs::path& work) {
  SoundKey(work);
  const fs::path alphabet = work / "key" / kAlphabetLibraryName;
  // The file is shortened in place, so it still exists and opens. The encode row expects it to be
  // called damaged, not missing, and its lost strings not to be taken for empty ones.
  fs::resize_file(alphabet, 700);
}

void CodesCutTo2000Bytes(const fs::path& work) {
  SoundKey(work);
  // By the message that the show row expects, this length ends inside string block 5, so the
  // reader must notice a block that runs past the end of the file.
  fs::resize_file(work / "key" / kCodeLibraryName, 2000);
}

void SwappedLibraries(const fs::path& work) {
  SoundKey(work);
  const fs::path key = work / "key";
  // The swap goes through a third name, since a rename onto an existing file replaces it and one
  // of the two libraries would be lost.
  fs::rename(key / kAlphabetLibraryName, key / "swap");
  fs::rename(key / kCodeLibraryName, key / kAlphabetLibraryName);
  fs::rename(key / "swap", key / kCodeLibraryName);
}

// `nul` is either the two characters of the escape \0 or one real NUL byte. Both must end in the
// same refusal, at row 5 column 2.
void KeyTextWithNul(const fs::path& work, std::string_view nul) {
  std::string text = FormatKeyText(TestKey());
  // Row 5 is "%\t013\t014\t315": its second code gets a NUL in the middle.
  const std::size_t at = text.find("\t014\t");
  // `at` is the tab, at + 1 the digit 0 and at + 2 the digit 1. Replacing that one character turns
  // 014 into 0, NUL, 4, which the expected message prints as 0\04.
  text.replace(at + 2, 1, nul);
  WriteBytes(work / "key.txt", text);
}

void AlphabetWithNul(const fs::path& work) {
  std::string symbols;
  for (char c = '!'; c < '~'; ++c) symbols += c;  // 93 symbols
  // The NUL becomes symbol 94 and brings the alphabet to its full count of 94, so the character
  // itself is the reason to refuse, not the length. It is added as a char because a string literal
  // "\0" would append nothing.
  symbols += '\0';
  WriteBytes(work / "alphabet.txt", symbols);
}

void SymlinkLoop(const fs::path& work) {
  // The link points at itself, so a path through it cannot be resolved. The system gives up with
  // the error that the keygen row looks for.
  fs::create_directory_symlink(work / "loop", work / "loop");
}

void LeftoverTemporary(const fs::path& work) {
  SoundKey(work);
  // The temporary file lies beside a whole pair and holds no library, so nothing is lost with it.
  // That sets it apart from the leftover of CodesLeftBehind, which has to be kept.
  WriteBytes(work / "key" / kTemporary, "half a library");
}

// Both libraries carry the test key's mark, but a code was changed since.
void ChangedPair(const fs::path& work) {
  Key changed = TestKey();
  // One code out of the whole table is enough to give the key another fingerprint than the one
  // passed below.
  changed.code_table[40][2] = T("X92");
  // The fingerprint passed is that of the unchanged key, so the mark and the contents disagree.
  // The two libraries still agree with each other on the mark, which is why the message is about a
  // change and not about two different keys.
  WriteCraftedPair(work / "key", changed, KeyFingerprint(TestKey()));
}

// Keys another tool might make: a spare string in the alphabet library, or a
// code library that stops early.
void SpareAlphabetString(const fs::path& work, std::uint32_t id) {
  // No fingerprint is passed here, unlike in ChangedPair. The strings read from an alphabet
  // library are 1 to 94, so id 95 is the first one beyond them and 200 lies well outside.
  WriteCraftedPair(work / "key", TestKey(), std::nullopt, {{id, "spare"}});
}

void CodesUpTo60(const fs::path& work) {
  // A key has 94 symbols with three codes each, 282 in all. With 60 of them present, 222 are
  // missing, which is the number of problems that the decode row expects in the warning.
  WriteCraftedPair(work / "key", TestKey(), std::nullopt, {}, 60);
}

// `row` counts from 1, as the messages do. The key is written in both forms, as a pair of
// libraries for check and as key text for build, so one setup serves either command.
void KeyWithSymbol(const fs::path& work, int row, char32_t symbol) {
  Key key = TestKey();
  key.alphabet[row] = Text(1, symbol);
  WriteTestKey(work / "key", key, kOwnerOnly);
  WriteBytes(work / "key.txt", FormatKeyText(key));
}

// What a writer killed between its two renames leaves: the alphabet in
// place, the codes (their only copy) still under a temporary name.
constexpr std::string_view kCodesLeftover = ".ListaKodowDL.dll.homofon-tmp-abc123";
void CodesLeftBehind(const fs::path& work) {
  SoundKey(work);
  // The leftover is a whole library under a temporary name, not half of one. Renaming it back
  // would restore the pair, so keygen --force may not treat it like the file of LeftoverTemporary.
  fs::rename(work / "key" / kCodeLibraryName, work / "key" / kCodesLeftover);
}

void CodesLeftoverKept(const fs::path& work) {
  // Used after check, keygen and keygen --force alike: none of the three may delete or move the
  // only copy of the codes, even when a new key is written beside it.
  EXPECT_TRUE(fs::exists(work / "key" / kCodesLeftover));
}

void BigKeyFile(const fs::path& work) {
  // 1 << 20 is 1,048,576, so the file has 1,048,577 bytes, a single byte more than a megabyte
  // counted that way.
  WriteBytes(work / "big.key", std::string((1 << 20) + 1, 'x'));
}

// One case of the table: a starting state, a command to run on it and what must come of it. No
// field says how the command is run, for that follows from `input` and `output_device` alone.
struct Row {
  // Names the row in the trace of a failed expectation.
  const char* fault;
  // Runs before the command. When it is empty, the command starts from a work directory with
  // nothing in it.
  std::function<void(const fs::path&)> setup;
  std::vector<std::string> args;  // "{w}" stands for the work directory
  std::string input;              // encode and decode read it; others run in-process
  // A null pointer means that standard output is captured and compared with `in_out`. With a
  // device set, the captured text stays empty, so `in_out` has to be empty too.
  const char* output_device;      // standard output goes there when set
  int exit_status;
  // A part of the text is enough, and "{w}" is replaced here and in `in_out` just as in `args`.
  std::string in_err;  // in standard error ("" for nothing)
  std::string in_out;  // in standard output ("" for anything)
  // Looks at what the command left on disk, while the work directory still exists. It may be
  // empty.
  std::function<void(const fs::path&)> after;
};

std::vector<std::string> Expand(const std::vector<std::string>& args, const fs::path& work) {
  std::vector<std::string> expanded;
  // Each argument is copied, so the row keeps its "{w}" and stays as it was written in the table.
  for (std::string arg : args) {
    // The search starts again after each replacement until no "{w}" is left. An expected message
    // that names the directory twice, such as the one for keygen beside half a pair, is thus
    // filled in at both places.
    for (std::size_t at; (at = arg.find("{w}")) != std::string::npos;) {
      arg.replace(at, 3, PathToUtf8(work));
    }
    expanded.push_back(arg);
  }
  return expanded;
}

// The program in this process, its output captured: what every front end
// that links the commands sees.
CliRun RunInProcess(const std::vector<std::string>& args) {
  std::vector<const char*> argv{"homofon-cli"};
  // The pointers borrow the strings of `args`, which must stay alive and unchanged until the call
  // below returns.
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  CliRun run;
  // Standard input is not redirected here, so this way of running suits only commands that do not
  // read it. The test below sends the rows that have input to a process of their own.
  run.exit_status = cli::RunHomofonCli(static_cast<int>(argv.size()), argv.data());
  // Fetching the text also ends the capture and gives the stream back, so both streams must be
  // fetched before anything else is printed.
  run.out = ::testing::internal::GetCapturedStdout();
  run.err = ::testing::internal::GetCapturedStderr();
  return run;
}

void ExpectEveryLinePrefixed(const std::string& err) {
  std::istringstream lines(err);
  // A last line without a line break is checked as well. Empty text has no lines and passes.
  for (std::string line; std::getline(lines, line);) {
    // With 0 as its second argument, rfind looks at the very start only, so this asks whether the
    // line begins with the prefix. A message of several lines must repeat the prefix on each one.
    EXPECT_EQ(line.rfind("homofon-cli: ", 0), 0u) << line;
  }
}

// Checks both names, because a refused command must not leave even half a pair. A directory that
// was not made at all passes too.
void NoLibrariesIn(const fs::path& directory) {
  EXPECT_FALSE(fs::exists(directory / kAlphabetLibraryName));
  EXPECT_FALSE(fs::exists(directory / kCodeLibraryName));
}

TEST(CliTrustTest, EachWayOfLosingAKeyOrHidingAFailureIsClosed) {
  // 300 characters are more than the 255 bytes that common file systems allow in one name, so
  // creating the directory fails with the system's own reason.
  const std::string long_name(300, 'n');
  // An empty {} in place of a setup or an after-check stands for a function that is not there, and
  // the loop tests for it before the call. Rows do not depend on each other's order, since each
  // gets a fresh directory.
  const std::vector<Row> rows = {
      // Output that does not reach its file is a failure.
      {"show to a full disk",
       SoundKey,
       {"show", "--key", "{w}/key"},
       "",
       "/dev/full",
       1,
       "cannot write standard output: No space left on device\n",
       "",
       {}},
      {"check to a full disk",
       SoundKey,
       {"check", "--key", "{w}/key"},
       "",
       "/dev/full",
       1,
       "cannot write standard output: No space left on device\n",
       "",
       {}},
      {"keygen to a full disk",
       {},
       {"keygen", "--key", "{w}/key"},
       "",
       "/dev/full",
       1,
       "cannot write standard output: No space left on device\n",
       "",
       {}},
      {"help to a full disk",
       {},
       {"--help"},
       "",
       "/dev/full",
       1,
       "cannot write standard output: No space left on device\n",
       "",
       {}},
      {"encode to a full disk",
       SoundKey,
       {"encode", "--key", "{w}/key"},
       "abc\n",
       "/dev/full",
       1,
       "cannot write standard output: No space left on device\n",
       "",
       {}},
      // A pair whose libraries come from two keys.
      {"check of a mixed pair",
       MixedPair,
       {"check", "--key", "{w}/key"},
       "",
       nullptr,
       1,
       "",
       "AlfabetDLL.dll and ListaKodowDL.dll in {w}/key belong to different keys",
       {}},
      {"encode with a mixed pair",
       MixedPair,
       {"encode", "--key", "{w}/key"},
       "abc\n",
       nullptr,
       1,
       "belong to different keys",
       "",
       {}},
      {"decode with a mixed pair",
       MixedPair,
       {"decode", "--key", "{w}/key"},
       "001\n",
       nullptr,
       1,
       "belong to different keys",
       "",
       {}},
      {"show of a mixed pair",
       MixedPair,
       {"show", "--key", "{w}/key"},
       "",
       nullptr,
       1,
       "belong to different keys",
       "",
       {}},
      // A key that would not read back as it was given.
      {"build of an escaped NUL",
       [](const fs::path& w) { KeyTextWithNul(w, "\\0"); },
       {"build", "--force", "--key", "{w}/key", "{w}/key.txt"},
       "",
       nullptr,
       2,
       "row 5 column 2: the code \"0\\04\" holds a NUL character",
       "",
       [](const fs::path& w) { NoLibrariesIn(w / "key"); }},
      {"build of a raw NUL",
       [](const fs::path& w) { KeyTextWithNul(w, std::string(1, '\0')); },
       {"build", "--key", "{w}/key", "{w}/key.txt"},
       "",
       nullptr,
       2,
       "row 5 column 2: the code \"0\\04\" holds a NUL character",
       "",
       [](const fs::path& w) { NoLibrariesIn(w / "key"); }},
      {"keygen with a NUL in the alphabet",
       AlphabetWithNul,
       {"keygen", "--key", "{w}/key", "--alphabet", "{w}/alphabet.txt"},
       "",
       nullptr,
       2,
       "symbol 94 (line breaks not counted) is U+0000",
       "",
       [](const fs::path& w) { NoLibrariesIn(w / "key"); }},
      // Damaged or swapped libraries are refused, not read as empty lines.
      {"encode with the alphabet cut short",
       AlphabetCutTo700Bytes,
       {"encode", "--key", "{w}/key"},
       "abc\n",
       nullptr,
       1,
       "AlfabetDLL.dll in {w}/key is damaged",
       "",
       {}},
      {"show with the codes cut short",
       CodesCutTo2000Bytes,
       {"show", "--key", "{w}/key"},
       "",
       nullptr,
       1,
       "ListaKodowDL.dll in {w}/key is damaged: string block 5 is cut short",
       "",
       {}},
      {"decode with swapped libraries",
       SwappedLibraries,
       {"decode", "--key", "{w}/key"},
       "001\n",
       nullptr,
       1,
       "the two libraries look swapped",
       "",
       {}},
      // A key that reads well but is unsound is used, with one warning.
      {"encode with an unsound key",
       UnsoundKey,
       {"encode", "--key", "{w}/key"},
       "abc\n",
       nullptr,
       0,
       "homofon-cli: warning: the key is not sound (1 problem); homofon-cli check --key {w}/key",
       "",
       {}},
      // An empty option is not the default.
      {"keygen with an empty --key",
       {},
       {"keygen", "--force", "--key", ""},
       "",
       nullptr,
       2,
       "--key: must not be empty",
       "",
       {}},
      {"keygen with an empty --alphabet",
       {},
       {"keygen", "--key", "{w}/key", "--alphabet", ""},
       "",
       nullptr,
       2,
       "--alphabet: must not be empty",
       "",
       [](const fs::path& w) { NoLibrariesIn(w / "key"); }},
      // The real cause of a refused write.
      {"keygen through a loop of links",
       SymlinkLoop,
       {"keygen", "--key", "{w}/loop/key"},
       "",
       nullptr,
       1,
       "Too many levels of symbolic links",
       "",
       {}},
      {"keygen with a name too long",
       {},
       {"keygen", "--key", "{w}/" + long_name},
       "",
       nullptr,
       1,
       "File name too long",
       "",
       {}},
      // What an interrupted run left is named, then removed.
      {"check names a leftover",
       LeftoverTemporary,
       {"check", "--key", "{w}/key"},
       "",
       nullptr,
       0,
       "",
       "note: " + std::string(kTemporary) + " is a temporary file left by an interrupted",
       {}},
      {"keygen removes a leftover",
       LeftoverTemporary,
       {"keygen", "--force", "--key", "{w}/key"},
       "",
       nullptr,
       0,
       "removed 1 temporary file that",
       "new key written",
       [](const fs::path& w) { EXPECT_FALSE(fs::exists(w / "key" / kTemporary)); }},
      // A key changed inside its libraries after they were written.
      {"check of a pair changed since it was written",
       ChangedPair,
       {"check", "--key", "{w}/key"},
       "",
       nullptr,
       1,
       "",
       "AlfabetDLL.dll and ListaKodowDL.dll in {w}/key changed since they were written: they were "
       "written with key " +
           KeyFingerprint(TestKey()),
       {}},
      {"encode with a changed pair",
       ChangedPair,
       {"encode", "--key", "{w}/key"},
       "abc\n",
       nullptr,
       1,
       "changed since they were written",
       "",
       {}},
      {"decode with a changed pair",
       ChangedPair,
       {"decode", "--key", "{w}/key"},
       "001\n",
       nullptr,
       1,
       "changed since they were written",
       "",
       {}},
      {"show of a changed pair",
       ChangedPair,
       {"show", "--key", "{w}/key"},
       "",
       nullptr,
       1,
       "changed since they were written",
       "",
       {}},
      // One sign of libraries of the wrong kind is a key others may make.
      {"show of an alphabet with a spare string at 95",
       [](const fs::path& w) { SpareAlphabetString(w, 95); },
       {"show", "--key", "{w}/key"},
       "",
       nullptr,
       0,
       "",
       "!\t001\t002\t303\n",
       {}},
      {"encode with an alphabet with a spare string at 200",
       [](const fs::path& w) { SpareAlphabetString(w, 200); },
       {"encode", "--key", "{w}/key"},
       "AAA\n",
       nullptr,
       0,
       "",
       "",
       {}},
      {"decode with a spare string at 95",
       [](const fs::path& w) { SpareAlphabetString(w, 95); },
       {"decode", "--key", "{w}/key"},
       "097098399\n",
       nullptr,
       0,
       "",
       "AAA\n",
       {}},
      {"check of a spare string",
       [](const fs::path& w) { SpareAlphabetString(w, 95); },
       {"check", "--key", "{w}/key"},
       "",
       nullptr,
       0,
       "",
       "note: in {w}/key, AlfabetDLL.dll holds strings up to 95, as a code library does; only "
       "strings 1 to 94 are read\nfingerprint: " +
           KeyFingerprint(TestKey()) + "\nthe key is sound\n",
       {}},
      {"decode with codes up to 60 only",
       CodesUpTo60,
       {"decode", "--key", "{w}/key"},
       "001\n",
       nullptr,
       0,
       "homofon-cli: warning: the key is not sound (222 problems)",
       "!\n",
       {}},
      {"show of codes up to 60 only",
       CodesUpTo60,
       {"show", "--key", "{w}/key"},
       "",
       nullptr,
       0,
       "homofon-cli: warning: the key is not sound",
       "!\t001\t002\t303\n",
       {}},
      // U+FEFF is dropped from the start of a text, so no key may hold it.
      {"keygen with U+FEFF among the code characters",
       {},
       {"keygen", "--key", "{w}/key", "--code-chars", "0123456789\xEF\xBB\xBF"},
       "",
       nullptr,
       2,
       "--code-chars: U+FEFF, which is dropped as a byte-order mark from the start of a text",
       "",
       [](const fs::path& w) { NoLibrariesIn(w / "key"); }},
      {"keygen with U+FEFF in the alphabet",
       [](const fs::path& w) {
         std::string symbols = "\xEF\xBB\xBF";           // a byte-order mark: skipped
         for (char c = '!'; c < '~'; ++c) symbols += c;  // 93 symbols
         // Only a mark at the very start is skipped. This second one is counted: 93 symbols come
         // before it, so the refusal has to name symbol 94.
         symbols += "\xEF\xBB\xBF";
         WriteBytes(w / "alphabet.txt", symbols);
       },
       {"keygen", "--key", "{w}/key", "--alphabet", "{w}/alphabet.txt"},
       "",
       nullptr,
       2,
       "symbol 94 (line breaks not counted) is U+FEFF",
       "",
       [](const fs::path& w) { NoLibrariesIn(w / "key"); }},
      {"build of a key with U+FEFF as a symbol",
       [](const fs::path& w) {
         // The key is made under work/given so that work/key stays without libraries. Otherwise
         // the NoLibrariesIn check after the build would find the pair that this setup wrote.
         KeyWithSymbol(w / "given", 2, U'\uFEFF');
         // Only the key text is brought to where the arguments of the row look for it.
         fs::rename(w / "given" / "key.txt", w / "key.txt");
       },
       {"build", "--key", "{w}/key", "{w}/key.txt"},
       "",
       nullptr,
       1,
       "row 2: the Alphabet entry \"\\u{FEFF}\" holds U+FEFF",
       "",
       [](const fs::path& w) { NoLibrariesIn(w / "key"); }},
      {"check of a key whose first symbol is U+FEFF",
       [](const fs::path& w) { KeyWithSymbol(w, 1, U'\uFEFF'); },
       {"check", "--key", "{w}/key"},
       "",
       nullptr,
       1,
       "",
       "row 1: the Alphabet entry \"\\u{FEFF}\" holds U+FEFF",
       {}},
      // Each message names a next step that works.
      {"show of half a pair",
       [](const fs::path& w) {
         SoundKey(w);
         // The alphabet stays and nothing else holds the codes, so the advice must speak of half a
         // key, not suggest a new one as it does for an empty directory.
         fs::remove(w / "key" / kCodeLibraryName);
       },
       {"show", "--key", "{w}/key"},
       "",
       nullptr,
       1,
       "homofon-cli: nothing done; half a key is there: homofon-cli check --key {w}/key names any "
       "whole copy",
       "",
       [](const fs::path& w) {
         // Follows the refusal with a real keygen --force on the same directory: half a pair must
         // not stop it from writing a new key.
         EXPECT_EQ(RunCli({"keygen", "--force", "--key", PathToUtf8(w / "key")}).exit_status, 0);
       }},
      {"check of a library that cannot be read",
       [](const fs::path& w) {
         SoundKey(w);
         fs::remove(w / "key" / kAlphabetLibraryName);
         // A directory under the library's name exists but cannot be read as a file. Unlike taking
         // away permissions, this also works when the tests run as the superuser. The file has to
         // be removed first, as a directory cannot be made over it.
         fs::create_directory(w / "key" / kAlphabetLibraryName);
       },
       {"check", "--key", "{w}/key"},
       "",
       nullptr,
       1,
       "",
       "no fingerprint: the key could not be read whole\nthe key is not sound: 1 problem\na "
       "library that cannot be read may still hold the only copy of the key: make it a file this "
       "user can read",
       {}},
      {"encode with a library that cannot be read",
       [](const fs::path& w) {
         SoundKey(w);
         fs::remove(w / "key" / kCodeLibraryName);
         // The same obstacle on the other library, met by encode, which has to stop and warn that
         // the unreadable entry may be the only copy.
         fs::create_directory(w / "key" / kCodeLibraryName);
       },
       {"encode", "--key", "{w}/key"},
       "abc\n",
       nullptr,
       1,
       "nothing done; a library that cannot be read may still hold the only copy of the key",
       "",
       {}},
      {"check of half a pair names the leftover that completes it",
       CodesLeftBehind,
       {"check", "--key", "{w}/key"},
       "",
       nullptr,
       1,
       "",
       "note: " + std::string(kCodesLeftover) +
           ": left by an interrupted keygen or build, it is the only copy here of the "
           "ListaKodowDL.dll of key " +
           KeyFingerprint(TestKey()) +
           "; renamed to ListaKodowDL.dll, it makes that key's pair whole again\nno fingerprint",
       CodesLeftoverKept},
      {"keygen beside half a pair changes nothing",
       CodesLeftBehind,
       {"keygen", "--key", "{w}/key"},
       "",
       nullptr,
       1,
       "{w}/key holds AlfabetDLL.dll without its partner; nothing written. homofon-cli check "
       "--key {w}/key names any whole copy",
       "",
       CodesLeftoverKept},
      {"keygen --force keeps the only copy of a library",
       CodesLeftBehind,
       {"keygen", "--force", "--key", "{w}/key"},
       "",
       nullptr,
       0,
       "homofon-cli: kept " + std::string(kCodesLeftover) +
           ": left by an interrupted keygen or build, it is the only copy here of the "
           "ListaKodowDL.dll of key " +
           KeyFingerprint(TestKey()) + "; delete it once no one needs that key\n",
       "new key written",
       CodesLeftoverKept},
      // Messages name the cause and the next step.
      {"an unknown subcommand",
       {},
       {"frobnicate"},
       "",
       nullptr,
       2,
       "homofon-cli: unknown subcommand 'frobnicate'; the subcommands are encode, decode",
       "",
       {}},
      {"an unknown option",
       {},
       {"show", "--bogus"},
       "",
       nullptr,
       2,
       "--bogus; see homofon-cli show --help",
       "",
       {}},
      {"a key directory that is a device",
       {},
       {"check", "--key", "/dev/zero"},
       "",
       nullptr,
       2,
       "/dev/zero is not a directory",
       "",
       {}},
      {"a key file that cannot be read",
       {},
       {"build", "--key", "{w}/key", "{w}/none.key"},
       "",
       nullptr,
       2,
       "cannot read {w}/none.key: No such file or directory",
       "",
       {}},
      {"show without libraries",
       [](const fs::path& w) { fs::create_directory(w / "key"); },
       {"show", "--key", "{w}/key"},
       "",
       nullptr,
       1,
       "homofon-cli keygen --key {w}/key makes a new key there",
       "",
       {}},
      // A key file has a size limit, and an endless one is not read whole.
      {"build of an endless device",
       {},
       {"build", "--key", "{w}/key", "/dev/zero"},
       "",
       nullptr,
       2,
       "/dev/zero: not a key file: larger than 1 MB",
       "",
       {}},
      {"build of a file just over 1 MB",
       BigKeyFile,
       {"build", "--key", "{w}/key", "{w}/big.key"},
       "",
       nullptr,
       2,
       "not a key file: larger than 1 MB",
       "",
       {}},
      // A byte-order mark is not text.
      {"decode after a byte-order mark",
       SoundKey,
       {"decode", "--key", "{w}/key"},
       "\xEF\xBB\xBF"
       "097098399\n",
       nullptr,
       0,
       "",
       "AAA\n",
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    const TemporaryDirectory work;
    // Calling an empty std::function throws, so rows without a setup are passed over here, as are
    // those without an after-check below.
    if (row.setup) row.setup(work.Path());
    const std::vector<std::string> args = Expand(row.args, work.Path());
    // Input and an output device can only be set up for a separate process. A row with neither
    // runs inside the test program.
    const bool in_process = row.input.empty() && row.output_device == nullptr;
    // The device is looked at first because a row may have both: "encode to a full disk" gives
    // input and /dev/full, and RunCliWithOutput passes on the two of them.
    const CliRun run = row.output_device != nullptr
                           ? RunCliWithOutput(row.output_device, args, row.input)
                       : in_process ? RunInProcess(args)
                                    : RunCli(args, row.input);
    EXPECT_EQ(run.exit_status, row.exit_status) << run.err;
    // Expand works on lists, so the expected text goes in as a list of one and comes back as its
    // first element.
    const std::string in_err = Expand({row.in_err}, work.Path())[0];
    const std::string in_out = Expand({row.in_out}, work.Path())[0];
    // An empty expectation means silence and needs its own comparison: a search for "" succeeds at
    // position 0 of whatever was printed, and an unexpected warning would pass unnoticed.
    if (in_err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(in_err), std::string::npos) << run.err;
    }
    // Here that property of the search is wanted: an empty `in_out` accepts whatever was written.
    EXPECT_NE(run.out.find(in_out), std::string::npos) << run.out;
    // check reports its findings on standard output even when it exits with 1, so it is left out.
    // The other commands must not hand over partial output along with a failure.
    if (row.exit_status != 0 && std::string_view(row.args[0]) != "check") {
      EXPECT_EQ(run.out, "") << "nothing on standard output after a refusal";
    }
    // This is the refusal to write over an existing pair, as the test of concurrent writers
    // expects it. No row should run into it, not even keygen beside half a pair, which has a
    // message of its own.
    EXPECT_EQ(run.err.find("already holds"), std::string::npos) << run.err;
    ExpectEveryLinePrefixed(run.err);
    // Must stay inside the loop body, because `work` goes at the end of each round.
    if (row.after) row.after(work.Path());
  }
}

// An empty --key must not reach the key beside the program.
TEST(CliTrustTest, AnEmptyKeyOptionLeavesTheInstalledKeyAlone) {
  // The program looks beside its own file when --key is absent, so this directory is the one that
  // an empty value could wrongly lead to.
  const fs::path installed = CliPath().parent_path();
  const auto before = DirectoryFiles(installed);
  // The built program is run, not the in-process form, so that "beside the program" means the
  // directory just listed. With --force, an existing key there would be no obstacle to writing.
  const CliRun run = RunCli({"keygen", "--force", "--key", ""});
  EXPECT_EQ(run.exit_status, 2) << run.err;
  // The listing maps file names to contents, so a rewritten library shows up as well as an added
  // or removed file.
  EXPECT_EQ(DirectoryFiles(installed), before);
}

// A writer that finds the lock held says so after a second, then goes on
// when the other lets go.
TEST(CliTrustTest, AWriterThatWaitsSaysSo) {
  const TemporaryDirectory work;
  fs::create_directory(work / "key");
  // The lock is taken on the key directory itself. O_CLOEXEC matters: a flock lock belongs to the
  // open file description, so a child that inherited it would keep the lock alive after the close
  // below, and keygen would wait for itself.
  const int held = ::open((work / "key").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // The lock is held for 1.8 seconds, longer than the one second after which the waiting writer
  // speaks up. Closing the only descriptor then releases it, and keygen can finish.
  std::thread letting_go([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    ::close(held);
  });
  const CliRun keygen = RunCli({"keygen", "--key", PathToUtf8(work / "key")});
  // Joined before the expectations, since destroying a thread that is still joinable ends the
  // whole program.
  letting_go.join();
  EXPECT_EQ(keygen.exit_status, 0) << keygen.err;
  // The whole text is compared, so the notice must come exactly once and with nothing else beside
  // it.
  EXPECT_EQ(keygen.err, "homofon-cli: waiting for another keygen or build to finish writing to " +
                            PathToUtf8(work / "key") + "\n");
}

// Readers during a replacement: each sees the old key or the new one, never
// one library of each (which it would refuse, with advice to build over the
// good new key).
TEST(CliTrustTest, ReadersDuringKeygenForceSeeOneWholeKey) {
  const TemporaryDirectory work;
  const std::string key = PathToUtf8(work / "key");
  // A key has to be in place before the readers start, or their first runs would be refused for
  // want of one and not because of a replacement.
  ASSERT_EQ(RunCli({"keygen", "--key", key}).exit_status, 0);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 150 && !done; ++i) RunCli({"keygen", "--force", "--key", key});
    // Set only after the last replacement, so the readers keep going for as long as keys are being
    // exchanged.
    done = true;
  });
  std::atomic<int> reads{0};
  // Each reader fills a list of its own, so no lock is needed. The lists are read only after all
  // the threads have been joined.
  std::vector<std::string> refusals[3];
  std::vector<std::thread> readers;
  for (auto& refused : refusals) {
    // `refused` is a reference to an element of `refusals`, so the captured reference stays valid
    // after this turn of the loop has ended.
    readers.emplace_back([&] {
      while (!done) {
        const CliRun run = RunCli({"encode", "--key", key}, "abc\n");
        ++reads;
        // A mixed pair makes encode exit with an error, so a nonzero status is the sign looked
        // for. The message is kept for the main thread to report.
        if (run.exit_status != 0) refused.push_back(run.err);
      }
    });
  }
  // The writer comes first because the readers stop only once it has set `done`.
  writer.join();
  for (std::thread& reader : readers) reader.join();
  for (const auto& refused : refusals) {
    // Each refusal becomes a failure with its full message, and the number of reads shows how rare
    // it was.
    for (const std::string& err : refused) ADD_FAILURE() << "of " << reads << " reads: " << err;
  }
}

// Writers of one directory at the same moment: the write itself decides, so
// exactly one succeeds and the key on disk is the one it reports.
TEST(CliTrustTest, OfConcurrentWritersExactlyOneSucceeds) {
  // Six writers in eight rounds for each of two commands make 16 races with 96 processes in all.
  // Repeating them gives unlucky timings more chances to show.
  constexpr int kWriters = 6;
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    for (const char* command : {"keygen", "build"}) {
      SCOPED_TRACE(std::string(command) + ", round " + std::to_string(round));
      const TemporaryDirectory work;
      WriteBytes(work / "key.txt", FormatKeyText(TestKey()));
      const std::string key = PathToUtf8(work / "key");
      std::vector<pid_t> children;
      // All writers are started before the first is waited for, so that they overlap. RunCli would
      // not do here, since it returns only with the result of a finished run.
      for (int i = 0; i < kWriters; ++i) {
        const std::string out = PathToUtf8(work / ("out" + std::to_string(i)));
        const std::string err = PathToUtf8(work / ("err" + std::to_string(i)));
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Each child gets its own two files, so the report of the one that succeeds can be told
        // from the errors of the rest. The numbers in the names match the order of `children`.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT, 0600);
        std::vector<std::string> args{PathToUtf8(CliPath()), command, "--key", key};
        if (std::string_view(command) == "build") args.push_back(PathToUtf8(work / "key.txt"));
        std::vector<char*> argv;
        // The reference is needed: pointers into copies made by the loop would dangle by the time
        // of the spawn. `args` must not change from here on either.
        for (std::string& arg : args) argv.push_back(arg.data());
        // The argument list of posix_spawn ends with a null pointer, as that of main does.
        argv.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawn returns the error number itself, so 0 is success. argv[0] serves as the path
        // of the program, and no search path is consulted.
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        children.push_back(pid);
      }
      int successes = 0;
      std::string winner_out;
      for (int i = 0; i < kWriters; ++i) {
        int status = 0;
        // Waiting in the order of starting is enough, whichever child ends first: the status of a
        // finished one is kept until it is asked for.
        ASSERT_EQ(waitpid(children[i], &status, 0), children[i]);
        // The exit status below has a meaning only for a child that exited by itself; one ended by
        // a signal stops the test here.
        ASSERT_TRUE(WIFEXITED(status));
        const std::string err = ReadBytes(work / ("err" + std::to_string(i)));
        if (WEXITSTATUS(status) == 0) {
          ++successes;
          winner_out = ReadBytes(work / ("out" + std::to_string(i)));
        } else {
          EXPECT_EQ(WEXITSTATUS(status), 1);
          // The losers must have seen the complete pair of the winner. A message about half a pair
          // would mean that they looked at the directory in the middle of its write.
          EXPECT_NE(err.find("already holds AlfabetDLL.dll and ListaKodowDL.dll"),
                    std::string::npos)
              << err;
        }
      }
      EXPECT_EQ(successes, 1);
      const CliRun check = RunCli({"check", "--key", key});
      EXPECT_EQ(check.exit_status, 0) << check.out;
      const std::size_t at = check.out.find("fingerprint: ");
      ASSERT_NE(at, std::string::npos);
      // "fingerprint: " has 13 characters, so at + 13 is where the fingerprint begins, and 16
      // characters of it are looked for in the winner's report. This tells writers apart in the
      // keygen rounds; in the build rounds all of them are given the same key.
      EXPECT_NE(winner_out.find(check.out.substr(at + 13, 16)), std::string::npos)
          << winner_out << " / " << check.out;
      // Exactly the two libraries may remain: none of the six writers, successful or refused, may
      // leave a temporary file behind.
      EXPECT_EQ(DirectoryFiles(key).size(), 2u);
    }
  }
}

}  // namespace
}  // namespace homofon::testing
