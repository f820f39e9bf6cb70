// SPDX-License-Identifier: GPL-3.0-or-later
// What encode, decode, show and attack share (FILE..., -o, --key, numbers,
// the words of what they suggest) behaves alike in each, and the warnings
// and modes that go with a key: the default key named, show -o for its
// owner alone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_options.h"
#include "cli/default_key.h"
#include "core/text/utf8_path.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temporary_directory.h"

#ifndef _WIN32
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/cli/another_user.h"
#endif

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// Runs the built program from `directory`, where file names that begin with
// "-" can be given as they are.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& directory) : before_(fs::current_path()) {
    fs::current_path(directory);
  }
  ~InDirectory() { fs::current_path(before_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path before_;
};

const char* const kSharingCommands[] = {"encode", "decode", "show", "attack"};

TEST(CliSharedOptionsTest, AnEmptyOutIsRefusedByEveryCommandThatWrites) {
  for (const char* command : kSharingCommands) {
    SCOPED_TRACE(command);
    const CliRun run = RunCli({command, "-o", ""}, "123456\n");
    EXPECT_EQ(run.exit_status, 2) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find("--output: must not be empty"), std::string::npos) << run.err;
  }
}

TEST(CliSharedOptionsTest, FilesAfterDoubleDashAreFilesAfterOtherFilesToo) {
  const TemporaryDirectory work;
  const std::string key = PathToUtf8(work / "key");
  ASSERT_EQ(RunCli({"keygen", "--key", key}).exit_status, 0);
  WriteBytes(work / "a.txt", "Ala ma kota\n");
  WriteBytes(work / "-x.txt", "a kot ma Ale\n");
  const InDirectory here(work.Path());

  const CliRun encoded = RunCli({"encode", "--key", key, "a.txt", "--", "-x.txt"});
  ASSERT_EQ(encoded.exit_status, 0) << encoded.err;
  WriteBytes(work / "a.enc", encoded.out.substr(0, encoded.out.find('\n') + 1));
  WriteBytes(work / "-x.enc", encoded.out.substr(encoded.out.find('\n') + 1));

  const CliRun decoded = RunCli({"decode", "--key", key, "a.enc", "--", "-x.enc"});
  EXPECT_EQ(decoded.exit_status, 0) << decoded.err;
  EXPECT_EQ(decoded.out, "Ala ma kota\na kot ma Ale\n");

  const CliRun attacked = RunCli({"attack", "--effort", "quick", "a.enc", "--", "-x.enc"});
  EXPECT_EQ(attacked.exit_status, 0) << attacked.err;
  EXPECT_EQ(Occurrences(attacked.out, "\n"), 2u) << attacked.out;

  // Before "--", such a name is still an option, and refused as one.
  EXPECT_EQ(RunCli({"decode", "--key", key, "a.enc", "-x.enc"}).exit_status, 2);

  // What keeps "--" with the command is no argument that help names.
  for (const char* command : {"encode", "decode", "attack"}) {
    const CliRun help = RunCli({command, "--help"});
    EXPECT_NE(
        help.out.find(std::string("Usage: homofon-cli ") + command + " [OPTIONS] [FILE...]\n"),
        std::string::npos)
        << help.out;
    EXPECT_EQ(help.out.find("FILE_AFTER_FILES"), std::string::npos) << help.out;
  }
}

TEST(CliSharedOptionsTest, NumbersOutOfRangeAreRefusedNeverClamped) {
  struct Case {
    const char* option;
    const char* value;
  };
  const Case refused[] = {
      {"--seed", "18446744073709551616"},
      {"--seed", "340282366920938463463374607431768211456"},
      {"--seed", "-1"},
      {"--seed", "-5"},
      {"--seed", ""},
      {"--seed", "+1"},
      {"--seed", " 1"},
      {"--seed", "1e3"},
      {"--threads", "0"},
      {"--threads", "1025"},
      {"--threads", "-1"},
      {"--threads", "4294967297"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(std::string(c.option) + " '" + c.value + "'");
    const CliRun run = RunCli({"attack", "--effort", "quick", c.option, c.value}, "123456123\n");
    EXPECT_EQ(run.exit_status, 2) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find(std::string(c.option) + ": '" + c.value + "' is not a whole number"),
              std::string::npos)
        << run.err;
  }
  for (const Case& c : {Case{"--seed", "0"}, Case{"--seed", "18446744073709551615"},
                        Case{"--threads", "1"}, Case{"--threads", "1024"}}) {
    SCOPED_TRACE(std::string(c.option) + " " + c.value);
    const CliRun run = RunCli({"attack", "--effort", "quick", c.option, c.value}, "123456123\n");
    EXPECT_EQ(run.exit_status, 0) << run.err;
  }
}

TEST(CliSharedOptionsTest, AWholeNumberIsDigitsAloneWithinItsRange) {
  struct Case {
    std::string text;
    std::uint64_t least, most;
    bool holds;
    std::uint64_t value;
  };
  const Case cases[] = {
      {"0", 0, 10, true, 0},
      {"10", 0, 10, true, 10},
      {"007", 0, 10, true, 7},
      {"11", 0, 10, false, 0},
      {"0", 1, 10, false, 0},
      {"18446744073709551615", 0, UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", 0, UINT64_MAX, false, 0},
      {"", 0, 10, false, 0},
      {"-0", 0, 10, false, 0},
      {"5 ", 0, 10, false, 0},
      {"0x5", 0, 10, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    const cli::WholeNumber number = cli::ParseWholeNumber(c.text, c.least, c.most);
    EXPECT_EQ(number.problem.empty(), c.holds) << number.problem;
    if (c.holds) {
      EXPECT_EQ(number.value, c.value);
    }
  }
}

TEST(CliSharedOptionsTest, SuggestedCommandsQuotePathsAsTheShellNeedsThem) {
  const TemporaryDirectory work;
  const fs::path missing = work / "it's my key";
  const CliRun run = RunCli({"encode", "--key", PathToUtf8(missing)}, "abc\n");
  EXPECT_EQ(run.exit_status, 1) << run.err;
#ifdef _WIN32
  EXPECT_NE(run.err.find("homofon-cli keygen --key \"" + PathToUtf8(missing) + "\" makes a key"),
            std::string::npos)
      << run.err;
#else
  std::string quoted = "'";
  for (const char c : PathToUtf8(missing))
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  const std::string suggested = "homofon-cli keygen --key " + quoted;
  ASSERT_NE(run.err.find(suggested + " makes a key there"), std::string::npos) << run.err;
  // Run as printed, by a shell, it makes the key where it was asked for.
  const CliRun made =
      RunProgram("/bin/sh", {"-c", "'" + PathToUtf8(CliPath()) + "'" + suggested.substr(11)});
  EXPECT_EQ(made.exit_status, 0) << made.err;
  EXPECT_TRUE(fs::exists(missing / "AlfabetDLL.dll"));
#endif
}

TEST(CliSharedOptionsTest, EncodeWarnsOnceAboutTheDefaultKeyUnlessQuiet) {
  const TemporaryDirectory work;
  WriteBytes(work / "a.txt", "abc\n");
  const std::string warning = "this is the default key";

  // Without --key: the key beside the program, the default one.
  const CliRun two_inputs = RunCli({"encode", PathToUtf8(work / "a.txt"), "-"}, "def\n");
  EXPECT_EQ(two_inputs.exit_status, 0) << two_inputs.err;
  EXPECT_EQ(Occurrences(two_inputs.err, warning), 1u) << two_inputs.err;
  EXPECT_NE(two_inputs.err.find("homofon-cli keygen --key DIR"), std::string::npos);

  const CliRun quiet = RunCli({"encode", "--quiet"}, "abc\n");
  EXPECT_EQ(quiet.exit_status, 0) << quiet.err;
  EXPECT_TRUE(quiet.err.empty()) << quiet.err;

  const CliRun decoded = RunCli({"decode"}, two_inputs.out);
  EXPECT_EQ(decoded.exit_status, 0) << decoded.err;
  EXPECT_EQ(decoded.out, "abc\ndef\n");
  EXPECT_EQ(Occurrences(decoded.err, warning), 0u) << decoded.err;

  const std::string own = PathToUtf8(work / "own");
  ASSERT_EQ(RunCli({"keygen", "--key", own}).exit_status, 0);
  const CliRun with_own = RunCli({"encode", "--key", own}, "abc\n");
  EXPECT_EQ(with_own.exit_status, 0) << with_own.err;
  EXPECT_TRUE(with_own.err.empty()) << with_own.err;

  // The fingerprint built into the program is that of the key it ships.
  const CliRun check = RunCli({"check"});
  EXPECT_NE(check.out.find("fingerprint: " + cli::DefaultKeyFingerprint() + "\n"),
            std::string::npos)
      << check.out;
}

TEST(CliSharedOptionsTest, ShowOWritesTheKeyTextForItsOwnerAlone) {
  const TemporaryDirectory work;
  const std::string key = PathToUtf8(work / "key");
  ASSERT_EQ(RunCli({"keygen", "--key", key}).exit_status, 0);
  const CliRun shown = RunCli({"show", "--key", key});
  ASSERT_EQ(shown.exit_status, 0) << shown.err;
  ASSERT_FALSE(shown.out.empty());

  const fs::path fresh = work / "fresh.key";
  const fs::path existing = work / "existing.key";
  WriteBytes(existing, "old\n");
  fs::permissions(existing, fs::perms::all);
  for (const fs::path& out : {fresh, existing}) {
    SCOPED_TRACE(PathToUtf8(out));
    const CliRun run = RunCli({"show", "--key", key, "-o", PathToUtf8(out)});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(ReadBytes(out), shown.out);
#ifndef _WIN32
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
#endif
  }
  // encode -o keeps the rules of a shell's >: an existing file keeps its mode.
#ifndef _WIN32
  const CliRun encoded = RunCli({"encode", "--key", key, "-o", PathToUtf8(existing)}, "abc\n");
  EXPECT_EQ(encoded.exit_status, 0) << encoded.err;
  fs::permissions(existing, fs::perms::all);
  ASSERT_EQ(RunCli({"encode", "--key", key, "-o", PathToUtf8(existing)}, "abc\n").exit_status, 0);
  EXPECT_EQ(fs::status(existing).permissions() & fs::perms::all, fs::perms::all);
#endif
}

// -o OUT of a command killed outright in its middle (kill -9, the
// out-of-memory killer, TerminateProcess), with no chance to clean up: OUT is
// as it was, and nothing is left beside it. Every command that writes -o
// makes its new file before it reads its input.
TEST(CliSharedOptionsTest, AWriterKilledOutrightLeavesOutAsItWasAndNothingBesideIt) {
  const std::vector<std::vector<std::string>> commands = {
      {"encode", "--quiet"},
      {"decode"},
      {"attack", "--effort", "quick"},
      {"attack", "--symbols", "chars", "--effort", "quick"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command.back());
    const TemporaryDirectory work;
    const fs::path out = work / "out.txt";
    WriteBytes(out, "before\n");
    std::vector<std::string> args = command;
    args.insert(args.end(), {"-o", PathToUtf8(out)});
    RunningCli writer(args);
    for (int wait = 0; wait < 1000 && !writer.MadeNewFileIn(work.Path()); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(writer.MadeNewFileIn(work.Path()));
    writer.KillOutright();
    EXPECT_EQ(DirectoryFiles(work.Path()),
              (std::map<std::string, std::string>{{"out.txt", "before\n"}}));
  }
}

#ifndef _WIN32
// A user who may write OUT but not make files in its folder: the superuser
// may make files anywhere, so it runs the program as nobody.
TEST(CliSharedOptionsTest, AnOutWhoseFolderRefusesNewFilesNamesTheFolder) {
  const bool superuser = ::geteuid() == 0;
  if (superuser && WhyNoOtherUser()) GTEST_SKIP() << *WhyNoOtherUser();
  const TemporaryDirectory work;
  const fs::path folder = work / "shut";
  fs::create_directory(folder);
  const fs::path out = folder / "out.txt";
  WriteBytes(out, "before\n");
  fs::permissions(out, fs::perms::all);
  // Nobody may pass through; only the owner (the superuser, or this user
  // with no write) may make files in the folder.
  fs::permissions(work.Path(), fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(folder,
                  superuser ? fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec
                            : fs::perms::owner_read | fs::perms::owner_exec);
  const std::vector<std::string> args = {"decode", "-o", PathToUtf8(out)};
  CliRun run;
  if (superuser) {
    // Without --key, the default key beside a copy that nobody may reach.
    const ProgramForAnyUser program;
    run = RunAsNobody(program.Program(), args);
  } else {
    run = RunCli(args);
  }
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_NE(run.err.find("cannot write " + PathToUtf8(out) + ": its folder " + PathToUtf8(folder) +
                         " does not let this user make files (Permission denied)"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadBytes(out), "before\n");
}

// A program whose own file has no name the system can give (here, one run
// from a file in memory) has no directory to read its key from without
// --key, and says so, with the way on; it never offers a command for an
// empty name.
TEST(CliSharedOptionsTest, AProgramThatCannotTellWhereItLivesAsksForKey) {
  const int memory = ::memfd_create("homofon-cli", 0);
  ASSERT_GE(memory, 0);
  const std::string bytes = ReadBytes(CliPath());
  ASSERT_EQ(::write(memory, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  const fs::path program = "/proc/self/fd/" + std::to_string(memory);
  // With --key it works as ever; its key text is what build is given below.
  const TemporaryDirectory work;
  const std::string key = PathToUtf8(work / "key");
  ASSERT_EQ(RunProgram(program, {"keygen", "--key", key}).exit_status, 0);
  const CliRun encoded = RunProgram(program, {"encode", "--key", key}, "abc\n");
  EXPECT_EQ(encoded.exit_status, 0) << encoded.err;
  EXPECT_EQ(RunProgram(program, {"decode", "--key", key}, encoded.out).out, "abc\n");
  WriteBytes(work / "key.txt", RunProgram(program, {"show", "--key", key}).out);

  const std::vector<std::vector<std::string>> commands = {{"encode"},
                                                          {"decode"},
                                                          {"check"},
                                                          {"show"},
                                                          {"keygen"},
                                                          {"keygen", "--force"},
                                                          {"build", PathToUtf8(work / "key.txt")}};
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args.back() : ""));
    const CliRun run = RunProgram(program, args, "abc\n");
    EXPECT_EQ(run.exit_status, 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(run.err,
              "homofon-cli: cannot tell which directory homofon-cli's own file is in (the "
              "system does not say), and without --key the key is read and written there "
              "alone: name the key's directory with --key DIR\n");
  }
  EXPECT_FALSE(fs::exists("AlfabetDLL.dll"));
  ::close(memory);
}

// A folder on the way to the program that this user may not enter: where the
// system runs such a program at all, it names the folder it cannot read and
// the way on.
TEST(CliSharedOptionsTest, AProgramInAFolderItsUserMayNotEnterSaysWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may run a program as another user";
  if (WhyNoOtherUser()) GTEST_SKIP() << *WhyNoOtherUser();
  const ProgramForAnyUser copy;
  const fs::path folder = copy.Program().parent_path();
  // As /root is: only its owner may pass.
  const fs::path shut = folder.parent_path();
  fs::permissions(shut, fs::perms::owner_all);
  const CliRun run = RunAsNobody(copy.Program(), {"decode"}, "123\n");
  fs::permissions(shut, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  if (run.err.find("homofon-cli:") != 0) {
    GTEST_SKIP() << "this system does not run a program from a folder its user may not enter: "
                 << run.err;
  }
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_EQ(run.err, "homofon-cli: cannot use the key directory " + PathToUtf8(folder) +
                         ": Permission denied (this user may not look into it; name a key "
                         "directory that this user may read with --key DIR)\n");
}
#endif

}  // namespace
}  // namespace homofon::testing
