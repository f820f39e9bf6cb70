// encode and decode as filters: files in turn, -o replaced only on success,
// the report of what was left out, --strict, a full disk and a closed pipe.
// Most run in-process through the command library; the ones about the
// process's own standard output run the built program.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <set>
#include <string>
#include <vector>

#include "cli/homofon_cli.h"
#include "cli/left_out_report.h"
#include "cli/progress_line.h"
#include "core/decoder.h"
#include "core/encoder.h"
#include "core/key.h"
#include "core/utf8_path.h"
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

std::string Joined(const MemoryLineList& lines) {
  std::string bytes;
  for (const Text& line : lines.Lines()) bytes += EncodeUtf8(line) + '\n';
  return bytes;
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
    WriteKeyLibraries(key_dir_.Path(), key_, fs::perms::owner_read | fs::perms::owner_write);
  }

  std::string Key() const { return key_dir_.Path().string(); }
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
      RunInProcess({"encode", "--quiet", "--key", Key(), Write("a.txt", first).string(),
                    Write("b.txt", second).string(), "-o", out.string()});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  Draw draw;
  std::string expected;
  for (const std::string& text : {first, second}) {
    MemoryLineList target;
    EncodeLines(key_.alphabet, key_.code_table, draw, MemoryLineList(DecodeUtf8(text).text),
                target);
    expected += Joined(target);
  }
  EXPECT_EQ(ReadBytes(out), expected);

  const fs::path decoded = work_ / "out.txt";
  ASSERT_EQ(
      RunInProcess({"decode", "--key", Key(), out.string(), "-o", decoded.string()}).exit_status,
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
  const std::string good = Write("good.txt", "abc\n").string();
  const std::string invalid = Write("invalid.txt", "abc\nd\xff\n").string();
  const std::string spaced = Write("spaced.txt", "abc\nd e\n").string();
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
       {"encode", good, (work_ / "missing.txt").string()},
       2,
       "cannot read " + (work_ / "missing.txt").string() + ": No such file"},
  };
  const fs::path out = Write("out.txt", "what was there before\n");
  const std::set<std::string> before = Names(work_.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--key", Key(), "-o", out.string()});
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
  WriteKeyLibraries(key, key_, fs::perms::owner_read | fs::perms::owner_write);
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
  ASSERT_EQ(
      RunInProcess({"encode", "--key", Key(), Write("in.txt", "abc").string(), "-o", out.string()})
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
    return RunInProcess({"encode", "--key", Key(), input.string(), "-o", out.string()});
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
#else
// -o NUL writes to the null device; nothing takes its name.
TEST_F(CliFilterTest, OutThatIsADeviceIsWrittenNotReplaced) {
  const InProcessRun run =
      RunInProcess({"encode", "--key", Key(), Write("in.txt", "abc").string(), "-o", "NUL"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}
#endif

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
    args.insert(args.end(), {"--key", Key(), Write("in.txt", c.input).string(), "-o",
                             (work_ / "out.txt").string()});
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
  const CliRun run = RunProgram(
      "/bin/bash", {"-c", script, CliPath().string(), Key(), Write("in.txt", "abc\n").string()});
  EXPECT_EQ(run.out.substr(run.out.size() - 9), " pipe: 0\n") << run.out;
  EXPECT_EQ(run.err,
            "homofon-cli: cannot write standard output: No space left on device\nfull: 1\n");
}

}  // namespace
}  // namespace homofon::testing
