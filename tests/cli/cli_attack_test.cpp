// SPDX-License-Identifier: GPL-3.0-or-later
// homofon-cli attack through the built program: what it refuses, and that a
// seed gives the same bytes whatever the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/text.h"
#include "core/text/utf8_path.h"
#include "tests/cli/cli_run.h"

namespace homofon::testing {
namespace {

// Some lines of held-out Polish, encoded with a fresh key.
class CliAttackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    key_ = new TemporaryDirectory;
    ASSERT_EQ(RunCli({"keygen", "--key", PathToUtf8(key_->Path())}).exit_status, 0);
    std::ifstream in(HOMOFON_HELD_OUT_DIR "/held-out-pl.txt", std::ios::binary);
    std::string line;
    for (int i = 0; i < 400 && std::getline(in, line); ++i) {
      if (i >= 380) plain_ += line + "\n";
    }
    const CliRun encoded = RunCli({"encode", "--key", PathToUtf8(key_->Path())}, plain_);
    ASSERT_EQ(encoded.exit_status, 0) << encoded.err;
    enciphered_ = encoded.out;
  }
  static void TearDownTestSuite() {
    delete key_;
    key_ = nullptr;
  }

  static TemporaryDirectory* key_;
  static std::string plain_;
  static std::string enciphered_;
};

TemporaryDirectory* CliAttackTest::key_ = nullptr;
std::string CliAttackTest::plain_;
std::string CliAttackTest::enciphered_;

TEST_F(CliAttackTest, TheSameSeedGivesTheSameBytesWithAnyNumberOfThreads) {
  const CliRun one =
      RunCli({"attack", "--seed", "42", "--threads", "1", "--effort", "quick"}, enciphered_);
  ASSERT_EQ(one.exit_status, 0) << one.err;
  TemporaryDirectory out;
  const CliRun two = RunCli({"attack", "--seed", "42", "--threads", "2", "--effort", "quick", "-o",
                             PathToUtf8(out / "reading.txt")},
                            enciphered_);
  ASSERT_EQ(two.exit_status, 0) << two.err;
  EXPECT_EQ(ReadBytes(out / "reading.txt"), one.out);
  // The shape of decode's output: a line for each line, a symbol for each group.
  std::size_t lines = 0;
  for (const char c : one.out) lines += c == '\n';
  EXPECT_EQ(lines, static_cast<std::size_t>(std::count(plain_.begin(), plain_.end(), '\n')));
  EXPECT_NE(one.err.find("distinct codes in"), std::string::npos) << one.err;
  EXPECT_NE(one.err.find("bits per character"), std::string::npos) << one.err;
}

TEST_F(CliAttackTest, TheReadingHoldsTheCrib) {
  // One line, far too short to be read; the search keeps the crib placed,
  // so the reading holds it wherever it was put.
  std::string line;
  std::istringstream lines(plain_);
  while (std::getline(lines, line)) {
    const bool ascii = std::all_of(line.begin(), line.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && line.size() >= 20) break;
  }
  ASSERT_GE(line.size(), 20u) << plain_;
  const std::string crib = line.substr(6, 12);
  const CliRun encoded = RunCli({"encode", "--key", PathToUtf8(key_->Path())}, line + "\n");
  ASSERT_EQ(encoded.exit_status, 0) << encoded.err;
  const CliRun run = RunCli({"attack", "--crib", crib, "--effort", "quick"}, encoded.out);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find(crib), std::string::npos) << crib << "\n" << run.out;
  // A symbol for every group: as many characters as the line had.
  EXPECT_EQ(DecodeUtf8(run.out).value().size(), line.size() + 1) << run.out;
  const CliRun nowhere =
      RunCli({"attack", "--crib", "aaaaaaaaaa", "--effort", "quick"}, encoded.out);
  EXPECT_EQ(nowhere.exit_status, 0) << nowhere.err;
  EXPECT_NE(nowhere.err.find("the crib fits nowhere"), std::string::npos) << nowhere.err;
}

TEST_F(CliAttackTest, TheMappingIsNoKeyThatBuildWouldTake) {
  const CliRun mapping = RunCli({"attack", "--mapping", "--effort", "quick", "-q"}, enciphered_);
  ASSERT_EQ(mapping.exit_status, 0) << mapping.err;
  EXPECT_TRUE(mapping.err.empty()) << mapping.err;
  EXPECT_TRUE(mapping.out.starts_with("# homofon-cli attack:")) << mapping.out;
  EXPECT_NE(mapping.out.find(" -> \" \" "), std::string::npos) << mapping.out;
  TemporaryDirectory scratch;
  WriteBytes(scratch / "mapping.txt", mapping.out);
  const CliRun build =
      RunCli({"build", "--key", PathToUtf8(scratch.Path()), PathToUtf8(scratch / "mapping.txt")});
  EXPECT_EQ(build.exit_status, 2) << build.err;
  EXPECT_FALSE(std::filesystem::exists(scratch / "AlfabetDLL.dll"));
}

TEST(CliAttackRefusalTest, InputNoKeyCouldHaveMadeAndBadOptions) {
  std::string too_many;
  for (int i = 0; i < 283; ++i) too_many += std::to_string(100 + i);
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, "123456\n12\xff\n", 2, "standard input, line 2: not valid UTF-8 at byte offset 9"},
      {{}, "123456\n1234\n", 2, "line 2: 4 characters, not whole groups of three"},
      {{}, too_many + "\n", 2, "line 1: more than 282 distinct codes"},
      {{}, "", 2, "no complete group of three characters"},
      {{}, "\n\n", 2, "no complete group of three characters"},
      {{"--effort", "fast"}, "123\n", 2, "--effort: 'fast' is neither"},
      {{"--language", "de"}, "123\n", 2, "--language"},
      {{"--threads", "0"}, "123\n", 2, "--threads"},
      {{"--alphabet", ""}, "123\n", 2, "--alphabet"},
      {{"no-such-file.enc"}, "", 2, "cannot read no-such-file.enc"},
      // Too little to read, but a reading all the same, and the reason.
      {{"--effort", "quick"}, "123456123\n", 0, "too little text: 3 characters, about 600 needed"},
      {{"--effort", "300ms", "--language", "en"},
       "123456123\n",
       0,
       "too little text: 3 characters, about 300 needed"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"attack"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args, c.input);
    EXPECT_EQ(run.exit_status, c.status) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.starts_with("homofon-cli: ")) << run.err;
    if (c.status != 0) {
      EXPECT_TRUE(run.out.empty()) << run.out;
    }
  }
}

}  // namespace
}  // namespace homofon::testing
