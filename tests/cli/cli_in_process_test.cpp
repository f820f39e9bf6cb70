// SPDX-License-Identifier: GPL-3.0-or-later
// homofon-cli run in the test's own process: option parsing, key generation, and how often a
// command opens the key's libraries.
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/homofon_cli.h"
#include "core/key/key.h"
#include "core/key/key_check.h"
#include "core/key/key_text.h"
#include "core/text/utf8_path.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_key.h"

namespace homofon {
namespace {

using testing::TemporaryDirectory;

// What one run left behind, with the two streams kept apart so that a test can compare the output
// exactly and still quote the error text when a status is wrong.
struct InProcessRun {
  int exit_status;
  std::string out;
  std::string err;
};

// Runs the program's whole command line in this process, with `input` on
// standard input.
InProcessRun RunInProcess(std::vector<std::string> args, const std::string& input = {}) {
  // Standard input stays redirected after the return, so each call reopens it on a file of its
  // own, which is empty when the caller gives no input.
  const TemporaryDirectory streams;
  testing::WriteBytes(streams / "in", input);
  if (std::freopen((streams / "in").c_str(), "rb", stdin) == nullptr) {
    ADD_FAILURE() << "cannot redirect standard input";
  }
  // The program name goes in before any pointer is taken: argv points into the strings of args,
  // and a later insertion could leave those pointers dangling.
  args.insert(args.begin(), "homofon-cli");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = cli::RunHomofonCli(static_cast<int>(argv.size()), argv.data());
  // The capture works on the file descriptor, so text still held in the C buffer has to reach it
  // before the capture ends.
  std::fflush(stdout);
  InProcessRun run{status, ::testing::internal::GetCapturedStdout(),
                   ::testing::internal::GetCapturedStderr()};
  // The command may have read to the end, and stdin outlives this call, so its end-of-file mark is
  // dropped.
  std::clearerr(stdin);
  return run;
}

TEST(CliInProcessTest, UsageErrorsAreStatusTwoAndHelpIsSuccess) {
  const TemporaryDirectory key;
  // The keygen case has a sound option with too small a value: six characters make 6 * 6 * 6 = 216
  // codes of three, and 94 rows of three codes need 282.
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{}, 2},                   // a subcommand is required
      {{"frobnicate"}, 2},       // no such subcommand
      {{"encode", "--key"}, 2},  // an option without its value
      {{"check", "--key", PathToUtf8(key.Path()), "extra"}, 2},
      {{"keygen", "--code-chars", "012345", "--key", PathToUtf8(key.Path())}, 2},  // too few
      {{"build", "--key", PathToUtf8(key.Path())}, 2},  // KEYFILE missing
      {{"--help"}, 0},
      {{"encode", "--help"}, 0},
      {{"--version"}, 0},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    const InProcessRun run = RunInProcess(c.args);
    EXPECT_EQ(run.exit_status, c.status) << line << "\n" << run.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(key.Path())) << "a refused keygen wrote nothing";
}

TEST(CliInProcessTest, KeygenThenEncodeAndDecodeRoundTrip) {
  const TemporaryDirectory key;
  const InProcessRun keygen = RunInProcess({"keygen", "--key", PathToUtf8(key.Path())});
  ASSERT_EQ(keygen.exit_status, 0) << keygen.err;
  // The fingerprint is worked out again from the libraries on disk, which ties the line keygen
  // printed to the key it wrote.
  EXPECT_NE(keygen.out.find("fingerprint: " + KeyFingerprint(ReadKey(key.Path()).key)),
            std::string::npos)
      << keygen.out;

  // The CR LF is expected back as a bare LF and "#1" as "1". Losing a character this way still
  // leaves encode at status 0.
  const std::string text = "Zażółć gęślą jaźń\r\nżółw #1\n";
  const InProcessRun encoded = RunInProcess({"encode", "--key", PathToUtf8(key.Path())}, text);
  ASSERT_EQ(encoded.exit_status, 0) << encoded.err;
  const InProcessRun decoded =
      RunInProcess({"decode", "--key", PathToUtf8(key.Path())}, encoded.out);
  ASSERT_EQ(decoded.exit_status, 0) << decoded.err;
  EXPECT_EQ(decoded.out, "Zażółć gęślą jaźń\nżółw 1\n");  // '#' is not in the alphabet
}

// Counts the times each file in a directory is opened, through the kernel's
// own notices, so the count includes every open by any code in the process.
class OpenCounter {
 public:
  // The descriptor is non-blocking because Opens() reads until the queue is empty and would
  // otherwise hang there.
  explicit OpenCounter(const std::filesystem::path& directory)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ < 0 || inotify_add_watch(fd_, directory.c_str(), IN_OPEN) < 0) {
      ADD_FAILURE() << "inotify is not available";
    }
  }
  // A copy would close the same descriptor a second time.
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;
  ~OpenCounter() { ::close(fd_); }

  // Drains the queue, so a second call would count only the opens since the first. A file that was
  // not opened has no entry, rather than a zero.
  std::map<std::string, int> Opens() {
    std::map<std::string, int> opens;
    alignas(inotify_event) char buffer[4096];
    ssize_t got = 0;
    // With no notices left, the non-blocking read returns -1 and ends the loop.
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        // An open of the watched directory itself comes without a name and is left out of the
        // count.
        if (event->len > 0) ++opens[event->name];
        // Records vary in length: len covers the name and its padding, so the next record starts
        // right after them.
        at += sizeof(inotify_event) + event->len;
      }
    }
    return opens;
  }

 private:
  int fd_;
};

TEST(CliInProcessTest, EveryKeyCommandOpensEachLibraryExactlyOnce) {
  const TemporaryDirectory key;
  Key sound;
  testing::FillTestKey(sound.alphabet, sound.code_table);
  testing::WriteTestKey(key.Path(), sound,
                        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // The whole map is compared, so opening some other file in the key directory fails the test just
  // as a second open of a library does.
  const std::map<std::string, int> once{{"AlfabetDLL.dll", 1}, {"ListaKodowDL.dll", 1}};
  for (const char* command : {"check", "show", "encode", "decode"}) {
    // Made after the key is written, and anew for each command, so that neither the writing nor an
    // earlier command is counted.
    OpenCounter counter(key.Path());
    const InProcessRun run = RunInProcess({command, "--key", PathToUtf8(key.Path())}, "abc\n");
    EXPECT_EQ(run.exit_status, 0) << command << ": " << run.err;
    EXPECT_EQ(counter.Opens(), once) << command;
  }
}

}  // namespace
}  // namespace homofon
