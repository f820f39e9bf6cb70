// SPDX-License-Identifier: GPL-3.0-or-later
// encode and decode as filters: files in turn, -o replaced only on success,
// the report of what was left out, --strict, a full disk and a closed pipe.
// Most run in-process through the command library; the ones about the
// process's own standard output run the built program.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/homofon_cli.h"
#include "cli/left_out_report.h"
#include "cli/progress_line.h"
#include "core/cipher/decoder.h"
#include "core/cipher/encoder.h"
#include "core/key/key.h"
#include "core/platform/filter_files.h"
#include "core/text/utf8_path.h"
#include "tests/cli/another_user.h"
#include "tests/cli/cli_run.h"
#include "tests/support/special_files.h"
#include "tests/support/test_key.h"

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

struct InProcessRun {
  int exit_status = -1;
  std::string err;
};

InProcessRun RunInProcess(std::vector<std::string> args) {
  args.insert(args.begin(), "homofon-cli");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  ::testing::internal::CaptureStderr();
  InProcessRun run;
  run.exit_status = cli::RunHomofonCli(static_cast<int>(argv.size()), argv.data());
  run.err = ::testing::internal::GetCapturedStderr();
  return run;
}

std::set<std::string> Names(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(PathToUtf8(entry.path().filename()));
  }
  return names;
}

class CliFilterTest : public ::testing::Test {
 protected:
  CliFilterTest() {
    FillTestKey(key_.alphabet, key_.code_table);
    WriteTestKey(key_dir_.Path(), key_, fs::perms::owner_read | fs::perms::owner_write);
  }

  std::string Key() const { return PathToUtf8(key_dir_.Path()); }
  fs::path Write(const std::string& name, std::string_view bytes) {
    WriteBytes(work_ / name, bytes);
    return work_ / name;
  }

  homofon::Key key_;
  TemporaryDirectory key_dir_;
  TemporaryDirectory work_;
};

TEST_F(CliFilterTest, FilesAreReadInTurnEachATextOfItsOwnWithTheDrawsRunningOn) {
  const std::string first = "Hello\r\nlast line without a break";
  const std::string second = "second file\n";
  const fs::path out = work_ / "out.enc";
  const InProcessRun run =
      RunInProcess({"encode", "--quiet", "--key", Key(), PathToUtf8(Write("a.txt", first)),
                    PathToUtf8(Write("b.txt", second)), "-o", PathToUtf8(out)});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // Each file's text gives its own lines, its last line ending with it; the
  // codes themselves are drawn afresh by every run.
  std::vector<std::size_t> expected_lengths;
  for (const std::string& text : {first, second}) {
    MemoryLineList target;
    Draw draw;
    EncodeLines(key_.alphabet, key_.code_table, draw, MemoryLineList(DecodeUtf8(text).value()),
                target);
    for (const Text& line : target.Lines()) expected_lengths.push_back(line.size());
  }
  std::vector<std::size_t> lengths;
  std::istringstream lines(ReadBytes(out));
  for (std::string line; std::getline(lines, line);) lengths.push_back(line.size());
  EXPECT_EQ(lengths, expected_lengths);

  const fs::path decoded = work_ / "out.txt";
  ASSERT_EQ(RunInProcess({"decode", "--key", Key(), PathToUtf8(out), "-o", PathToUtf8(decoded)})
                .exit_status,
            0);
  EXPECT_EQ(ReadBytes(decoded), "Hello\nlastlinewithoutabreak\nsecondfile\n");
}

TEST_F(CliFilterTest, AFailedRunLeavesOutAsItWasAndNoFileBesideIt) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // -o and the key are added
    int exit_status;
    std::string message;
  };
  const std::string good = PathToUtf8(Write("good.txt", "abc\n"));
  const std::string invalid = PathToUtf8(Write("invalid.txt", "abc\nd\xff\n"));
  const std::string spaced = PathToUtf8(Write("spaced.txt", "abc\nd e\n"));
  const Case cases[] = {
      {"invalid UTF-8 in the second file",
       {"encode", good, invalid},
       2,
       "invalid.txt, line 2: not valid UTF-8 at byte offset 5"},
      {"strict encode",
       {"encode", "--strict", spaced},
       2,
       "spaced.txt, line 2, column 2: a character not in the alphabet (--strict)"},
      {"strict decode",
       {"decode", "--strict", good},
       2,
       "good.txt, line 1, column 1: a group that matches no code (--strict)"},
      {"a missing input",
       {"encode", good, PathToUtf8(work_ / "missing.txt")},
       2,
       "cannot read " + PathToUtf8(work_ / "missing.txt") + ": No such file"},
  };
  const fs::path out = Write("out.txt", "what was there before\n");
  const std::set<std::string> before = Names(work_.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--key", Key(), "-o", PathToUtf8(out)});
    const InProcessRun run = RunInProcess(args);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(out), "what was there before\n");
    EXPECT_EQ(Names(work_.Path()), before);
  }
}

// Names arrive as UTF-8 and must reach the system as the same names: on
// Windows a narrow conversion would lose the Polish letters and open nothing,
// or the wrong file.
TEST_F(CliFilterTest, InputOutputAndKeyNamedInPolishAreFound) {
  const fs::path key = work_.Path() / fs::path(u8"Żółw — klucz");
  fs::create_directory(key);
  WriteTestKey(key, key_, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path input = work_.Path() / fs::path(u8"źdźbło.txt");
  WriteBytes(input, "abc\n");
  const fs::path out = work_.Path() / fs::path(u8"wyjście — szyfr.txt");
  const InProcessRun run = RunInProcess(
      {"encode", "--quiet", "--key", PathToUtf8(key), PathToUtf8(input), "-o", PathToUtf8(out)});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadBytes(out).size(), 10u);  // three codes and a line break
  EXPECT_EQ(Names(work_.Path()),
            (std::set<std::string>{PathToUtf8(key.filename()), PathToUtf8(input.filename()),
                                   PathToUtf8(out.filename())}));
}

TEST_F(CliFilterTest, OutKeepsItsPermissionsWhenReplaced) {
  if (!FileModesAreKept()) GTEST_SKIP() << "this file system keeps no permission bits";
  const fs::path out = Write("out.txt", "old\n");
  fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(RunInProcess({"encode", "--key", Key(), PathToUtf8(Write("in.txt", "abc")), "-o",
                          PathToUtf8(out)})
                .exit_status,
            0);
  EXPECT_EQ(fs::status(out).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(ReadBytes(out).size(), 10u);  // three codes and a line break
}

#ifndef _WIN32
// -o never puts a file in the place of a device or a pipe, and writes through
// a symbolic link to the file that it leads to.
TEST_F(CliFilterTest, OutThatIsNotARegularFileIsWrittenNotReplaced) {
  const fs::path input = Write("in.txt", "abc");
  const auto encode_to = [&](const fs::path& out) {
    return RunInProcess({"encode", "--key", Key(), PathToUtf8(input), "-o", PathToUtf8(out)});
  };

  // A named pipe: what the command writes comes out of it. The reading end
  // is open first, without waiting, so the command's open finds a reader.
  const fs::path pipe = work_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const InProcessRun to_pipe = encode_to(pipe);
  char got[64];
  const ssize_t size = ::read(reader, got, sizeof got);
  ::close(reader);
  EXPECT_EQ(to_pipe.exit_status, 0) << to_pipe.err;
  EXPECT_EQ(size, 10);  // three codes and a line break
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));

  // Links stay links; the file they lead to gets the output, made if missing.
  const fs::path real = Write("real.txt", "old\n");
  fs::create_symlink("real.txt", work_ / "link");
  fs::create_symlink(work_ / "link", work_ / "link to link");
  fs::create_symlink("new.txt", work_ / "dangling");
  for (const char* link : {"link", "link to link", "dangling"}) {
    const InProcessRun run = encode_to(work_ / link);
    EXPECT_EQ(run.exit_status, 0) << link << ": " << run.err;
    EXPECT_TRUE(fs::is_symlink(work_ / link)) << link;
  }
  EXPECT_EQ(ReadBytes(real).size(), 10u);
  EXPECT_EQ(ReadBytes(work_ / "new.txt").size(), 10u);

  // What cannot take the output is refused, and stays as it was.
  fs::create_symlink("loop b", work_ / "loop a");
  fs::create_symlink("loop a", work_ / "loop b");
  fs::create_directory(work_ / "directory");
  for (const char* out : {"loop a", "directory"}) {
    const InProcessRun run = encode_to(work_ / out);
    EXPECT_EQ(run.exit_status, 1) << out;
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << out << ": " << run.err;
  }
  EXPECT_TRUE(fs::is_symlink(work_ / "loop a"));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(work_ / "directory")));
  EXPECT_EQ(Names(work_.Path()),
            (std::set<std::string>{"in.txt", "pipe", "real.txt", "link", "link to link", "dangling",
                                   "new.txt", "loop a", "loop b", "directory"}));
}

// A name for one of the program's own open streams, or the file that one of
// them was sent to, is written through that stream at its position: what
// the shell wrote to the file before and after the command stays.
TEST_F(CliFilterTest, OutNamingAnOpenStreamIsWrittenThroughIt) {
  struct Case {
    const char* name;
    std::string script;  // CLI runs the command with -o; OUT is the file
  };
  const Case cases[] = {
      {"/dev/stdout, appended", "{ echo shell1; CLI -o /dev/stdout; echo shell2; } >> OUT"},
      {"/proc/self/fd/1, appended", "{ echo shell1; CLI -o /proc/self/fd/1; echo shell2; } >> OUT"},
      {"/dev/fd/1, appended", "{ echo shell1; CLI -o /dev/fd/1; echo shell2; } >> OUT"},
      {"/dev/stderr, appended",
       "{ echo shell1 >&2; CLI -o /dev/stderr; echo shell2 >&2; } 2>> OUT"},
      {"/dev/fd/3, appended", "{ echo shell1 >&3; CLI -o /dev/fd/3; echo shell2 >&3; } 3>> OUT"},
      {"the file itself, appended", "{ echo shell1; CLI -o OUT; echo shell2; } >> OUT"},
      {"/dev/stdout, truncated",
       "{ echo before; echo shell1; CLI -o /dev/stdout; echo shell2; } > OUT"},
  };
  const fs::path input = Write("in.txt", "abc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path out = Write("out.txt", "before\n");
    std::string script = c.script;
    for (const auto& [token, value] :
         {std::pair<std::string, std::string>{"CLI", "\"$0\" encode --quiet --key \"$1\" \"$2\""},
          {"OUT", "\"$3\""}}) {
      for (std::size_t at; (at = script.find(token)) != std::string::npos;) {
        script.replace(at, token.size(), value);
      }
    }
    script = "set -o pipefail; " + script + "; echo \"status $?\"";
    const CliRun run = RunProgram("/bin/bash", {"-c", script, PathToUtf8(CliPath()), Key(),
                                                PathToUtf8(input), PathToUtf8(out)});
    EXPECT_EQ(run.out, "status 0\n") << run.err;
    const std::string written = ReadBytes(out);
    ASSERT_EQ(written.size(), 7u + 7u + 10u + 7u) << written;
    EXPECT_EQ(written.substr(0, 14), "before\nshell1\n");
    EXPECT_EQ(written.substr(24), "shell2\n");
    EXPECT_EQ(Names(work_.Path()), (std::set<std::string>{"in.txt", "out.txt"}));
  }
}

// As a shell's `>`: a file that the user may not write is refused.
TEST_F(CliFilterTest, OutThatMayNotBeWrittenIsRefused) {
  const fs::path input = Write("in.txt", "abc");
  const fs::path read_only = Write("read-only.txt", "old\n");
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read);
  // Root may write anything; the program then runs as nobody, in a directory
  // that nobody owns.
  const std::vector<std::string> args = {"encode",          "--key", Key(),
                                         PathToUtf8(input), "-o",    PathToUtf8(read_only)};
  CliRun refused;
  if (::geteuid() == 0) {
    if (WhyNoOtherUser()) GTEST_SKIP() << *WhyNoOtherUser();
    for (const fs::path& path : {work_.Path(), read_only, input, key_dir_.Path(),
                                 key_dir_ / kAlphabetLibraryName, key_dir_ / kCodeLibraryName}) {
      ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << path;
    }
    // The build's own folder may be one that nobody may not enter.
    const ProgramForAnyUser program;
    refused = RunAsNobody(program.Program(), args);
  } else {
    refused = RunCli(args);
  }
  EXPECT_EQ(refused.exit_status, 1) << refused.err;
  EXPECT_EQ(refused.err,
            "homofon-cli: cannot write " + PathToUtf8(read_only) + ": Permission denied\n");
  EXPECT_EQ(ReadBytes(read_only), "old\n");
  EXPECT_EQ(Names(work_.Path()), (std::set<std::string>{"in.txt", "read-only.txt"}));
}

// Replaced by root, a file keeps its owner and group, as a shell's `>` keeps
// the file itself.
TEST_F(CliFilterTest, OutKeepsItsOwnerAndGroupWhenRootReplacesIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  const fs::path out = Write("out.txt", "old\n");
  ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
  ASSERT_EQ(RunInProcess({"encode", "--key", Key(), PathToUtf8(Write("in.txt", "abc")), "-o",
                          PathToUtf8(out)})
                .exit_status,
            0);
  struct stat replaced {};
  ASSERT_EQ(::stat(out.c_str(), &replaced), 0);
  EXPECT_EQ(replaced.st_uid, 65534u);
  EXPECT_EQ(replaced.st_gid, 65534u);
  EXPECT_EQ(ReadBytes(out).size(), 10u);
}

// Ctrl+C, SIGTERM or SIGHUP in the middle of a run leave OUT as it was and
// nothing beside it; the program ends by the signal.
TEST_F(CliFilterTest, AnInterruptRemovesTheNewFileBesideOut) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    const TemporaryDirectory directory;
    const fs::path out = directory / "out.txt";
    WriteBytes(out, "old\n");
    const fs::path fifo = directory / "input";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string cli = PathToUtf8(CliPath());
    std::vector<std::string> args = {cli,  "encode",       "--key", Key(), PathToUtf8(fifo),
                                     "-o", PathToUtf8(out)};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, signal_number);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, cli.c_str(), nullptr, &attributes, argv.data(), environ), 0);
    posix_spawnattr_destroy(&attributes);
    // Some input, and the writer kept open: the command waits for more with
    // its new file made (on Linux one without a name, and so not listed).
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "abc\n", 4), 4);
    const auto new_file_made = [&] { return HoldsFileIn(pid, directory.Path(), {"input"}); };
    for (int wait = 0; wait < 500 && !new_file_made(); ++wait) ::usleep(10000);
    EXPECT_TRUE(new_file_made());
    ::kill(pid, signal_number);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(writer);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(Names(directory.Path()), (std::set<std::string>{"input", "out.txt"}));
    EXPECT_EQ(ReadBytes(out), "old\n");
  }
}

// The progress line is rewritten in place on the terminal of standard
// error; output that goes to that terminal too would have it in its middle.
TEST(CliProgressTest, ShownOnlyOnATerminalThatTheOutputDoesNotGoTo) {
  int master = -1;
  int terminal = -1;
  int other_master = -1;
  int other_terminal = -1;
  ASSERT_EQ(::openpty(&master, &terminal, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(::openpty(&other_master, &other_terminal, nullptr, nullptr, nullptr), 0);
  const TemporaryDirectory directory;
  const int file = ::open((directory / "out").c_str(), O_WRONLY | O_CREAT, 0600);
  const int same_terminal = ::open(::ttyname(terminal), O_WRONLY | O_NOCTTY);
  ASSERT_GE(file, 0);
  ASSERT_GE(same_terminal, 0);
  EXPECT_FALSE(IsTerminalApartFrom(terminal, terminal));
  EXPECT_FALSE(IsTerminalApartFrom(terminal, same_terminal));
  EXPECT_TRUE(IsTerminalApartFrom(terminal, file));
  EXPECT_TRUE(IsTerminalApartFrom(terminal, other_terminal));
  EXPECT_FALSE(IsTerminalApartFrom(file, other_terminal));
  for (const int fd : {master, terminal, other_master, other_terminal, file, same_terminal}) {
    ::close(fd);
  }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOMOFON_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef HOMOFON_ADDRESS_SANITIZER
#define HOMOFON_ADDRESS_SANITIZER 0
#endif

// What was left out is counted in bounded memory: a text of a million
// different characters beyond the basic plane (4 MB) once took 130 MB.
TEST_F(CliFilterTest, WhatWasLeftOutIsCountedInBoundedMemory) {
  std::string text;
  for (char32_t c = 0x10000; c < 0x10000 + 1000000; ++c) text += EncodeUtf8(Text(1, c));
  const fs::path input = Write("in.txt", text);
  const std::string cli = PathToUtf8(CliPath());
  std::vector<std::string> args = {
      cli, "encode", "--key", Key(), PathToUtf8(input), "-o", PathToUtf8(work_ / "out.txt")};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const fs::path err = work_ / "err";
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT, 0600);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  struct rusage usage {};
  ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes(err).rfind("homofon-cli: left out 1000000 characters not in the alphabet: '" +
                                     EncodeUtf8(Text(1, 0x10000)) + "' (1), ",
                                 0),
            0u)
      << ReadBytes(err);
#if defined(__SANITIZE_ADDRESS__) || HOMOFON_ADDRESS_SANITIZER
  // Under AddressSanitizer the peak is the sanitizer's shadow memory and its
  // quarantine of freed blocks, not the program's own: the bound is held by
  // the plain build.
#else
  EXPECT_LT(usage.ru_maxrss, 16 * 1024) << "KiB at the peak";
#endif
}
#else
// -o NUL writes to the null device; nothing takes its name. The console is
// refused in words: bytes written to it would show in its own code page.
TEST_F(CliFilterTest, OutThatIsADeviceIsWrittenNotReplaced) {
  const std::string input = PathToUtf8(Write("in.txt", "abc"));
  const InProcessRun run = RunInProcess({"encode", "--key", Key(), input, "-o", "NUL"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (const char* console : {"CON", "con", "CONOUT$", "\\\\.\\CON"}) {
    const InProcessRun refused = RunInProcess({"encode", "--key", Key(), input, "-o", console});
    EXPECT_EQ(refused.exit_status, 1) << console;
    EXPECT_EQ(refused.err, std::string("homofon-cli: cannot write ") + console +
                               ": it is the console; leave out -o to see the output there\n");
  }
  EXPECT_EQ(Names(work_.Path()), std::set<std::string>{"in.txt"});
}

// As a shell's `>`, a read-only file is refused, and stays as it was.
TEST_F(CliFilterTest, OutThatIsReadOnlyIsRefused) {
  const fs::path out = Write("out.txt", "old\n");
  fs::permissions(out, fs::perms::owner_read);
  const InProcessRun run = RunInProcess(
      {"encode", "--key", Key(), PathToUtf8(Write("in.txt", "abc")), "-o", PathToUtf8(out)});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "homofon-cli: cannot write " + PathToUtf8(out) + ": it is read-only\n");
  fs::permissions(out, fs::perms::owner_all);
  EXPECT_EQ(ReadBytes(out), "old\n");
  EXPECT_EQ(Names(work_.Path()), (std::set<std::string>{"in.txt", "out.txt"}));
}
#endif

// A file with other names is refused, rather than parted from them or written
// in place, where a failed run would leave it half written.
TEST_F(CliFilterTest, OutWithOtherNamesIsRefused) {
  const fs::path linked = Write("linked.txt", "old\n");
  fs::create_hard_link(linked, work_ / "other name.txt");
  const InProcessRun run = RunInProcess(
      {"encode", "--key", Key(), PathToUtf8(Write("in.txt", "abc")), "-o", PathToUtf8(linked)});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.err, "homofon-cli: cannot write " + PathToUtf8(linked) +
                         ": it has other names (hard links), which a new file in its place would "
                         "not have; remove them first, or write to another file\n");
  EXPECT_EQ(ReadBytes(linked), "old\n");
  WriteBytes(linked, "new\n");  // both names are still one file
  EXPECT_EQ(ReadBytes(work_ / "other name.txt"), "new\n");
  EXPECT_EQ(Names(work_.Path()), (std::set<std::string>{"in.txt", "linked.txt", "other name.txt"}));
}

TEST_F(CliFilterTest, ReportsWhatWasLeftOutOnStandardError) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // the key and the input are added
    std::string input;
    std::string err;
  };
  // Codes of the test key: '!' is 001, 002 or 301.
  const Case cases[] = {
      {"nothing left out", {"encode"}, "abc\r\n~\n", ""},
      {"the most frequent three",
       {"encode"},
       "\u20AC \u201E\u20AC\u201D\u20AC x\ty\n",
       "homofon-cli: left out 8 characters not in the alphabet: '\u20AC' (3), ' ' (2), U+0009 "
       "(1), ...\n"},
      {"one of each",
       {"encode"},
       "a\u00E9",
       "homofon-cli: left out 1 character not in the "
       "alphabet: '\u00E9' (1)\n"},
      {"quiet", {"encode", "--quiet"}, "a b", ""},
      {"groups",
       {"decode"},
       "001zzz00\r\n5\n",
       "homofon-cli: left out 1 group that matches no code, the first on line 1, column 4; 2 "
       "incomplete groups at the ends of lines, the first on line 1, column 7\n"},
      {"groups, quiet", {"decode", "-q"}, "001zzz00\r\n5\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--key", Key(), PathToUtf8(Write("in.txt", c.input)), "-o",
                             PathToUtf8(work_ / "out.txt")});
    const InProcessRun run = RunInProcess(args);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(CliLeftOutReportTest, SeveralInputsNameTheFileOfTheFirst) {
  cli::LeftOutTotals totals;
  totals.unmatched_groups = 4;
  totals.first_unmatched = cli::InputPlace{"b.enc", {7, 10, 400}};
  EXPECT_EQ(cli::FormatLeftOut(totals, true),
            "left out 4 groups that match no code, the first in b.enc on line 7, column 10");
  EXPECT_EQ(cli::FormatLeftOut(cli::LeftOutTotals{}, true), std::nullopt);
}

// Past a bound, characters are counted together: the total stays exact, and
// the report names the most frequent of those counted apart.
TEST(CliLeftOutReportTest, CharactersPastTheBoundCountTogether) {
  cli::LeftOutTotals totals;
  for (char32_t c = 0x10000; c < 0x10000 + cli::kCountedCharacters + 10; ++c) {
    cli::AddLeftOut(totals, c, c == 0x10001 ? 5 : 1);
  }
  cli::AddLeftOut(totals, 0x10002, 3);
  EXPECT_EQ(totals.characters.size(), cli::kCountedCharacters);
  EXPECT_EQ(totals.other_characters, 10u);
  EXPECT_EQ(cli::FormatLeftOut(totals, false),
            "left out " + std::to_string(cli::kCountedCharacters + 10 + 7) +
                " characters not in the alphabet: '" + EncodeUtf8(Text(1, 0x10001)) + "' (5), '" +
                EncodeUtf8(Text(1, 0x10002)) + "' (4), '" + EncodeUtf8(Text(1, 0x10000)) +
                "' (1), ...");
}

TEST(CliProgressTest, ShownOnlyOnATerminalForAFileThatTakesMoreThanASecond) {
  struct Case {
    const char* name;
    bool terminal;
    bool regular_file;
    std::uint64_t total;
    std::uint64_t done;
    double seconds;
    bool shown;
  };
  const Case cases[] = {
      {"slow file on a terminal", true, true, 1000, 100, 0.3, true},
      {"fast file", true, true, 1000, 500, 0.3, false},
      {"too early to tell", true, true, 1000, 1, 0.05, false},
      {"nothing read yet", true, true, 1000, 0, 0.5, false},
      {"all read", true, true, 1000, 1000, 5.0, false},
      {"standard error not a terminal", false, true, 1000, 100, 0.3, false},
      {"a pipe", true, false, 0, 100, 0.3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::ShouldShowProgress(c.terminal, c.regular_file, c.total, c.done, c.seconds),
              c.shown)
        << c.name;
  }
}

// Standard output that cannot take the output is a failure, never a silent
// success; a reader that has gone is a quiet end.
TEST_F(CliFilterTest, AFullDiskFailsAndAClosedPipeEndsQuietly) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a POSIX shell, /dev/full and head";
#endif
  const std::string script =
      "\"$0\" encode --key \"$1\" \"$2\" > /dev/full; echo \"full: $?\" >&2;"
      "yes 'a line of text' | head -c 20000000 | \"$0\" encode --quiet --key \"$1\" | head -c 10;"
      "echo \" pipe: ${PIPESTATUS[2]}\"";
  const CliRun run = RunProgram("/bin/bash", {"-c", script, PathToUtf8(CliPath()), Key(),
                                              PathToUtf8(Write("in.txt", "abc\n"))});
  EXPECT_EQ(run.out.substr(run.out.size() - 9), " pipe: 0\n") << run.out;
  EXPECT_EQ(run.err,
            "homofon-cli: cannot write standard output: No space left on device\nfull: 1\n");
}

}  // namespace
}  // namespace homofon::testing
