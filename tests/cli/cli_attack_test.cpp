// SPDX-License-Identifier: GPL-3.0-or-later
// homofon-cli attack through the built program: what it refuses, and that a
// seed gives the same bytes whatever the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

// A code fixed on a symbol that the search reads it as otherwise: every
// place of the code reads as that symbol, and the other codes are read all
// the same.
TEST_F(CliAttackTest, AFixedCodeReadsAsItsSymbolEverywhere) {
  const std::vector<std::string> common = {"attack", "--seed", "7", "--effort", "quick", "-q"};
  const CliRun free = RunCli(common, enciphered_);
  ASSERT_EQ(free.exit_status, 0) << free.err;
  const Text cipher = DecodeUtf8(enciphered_).value();
  const Text code = cipher.substr(0, 3);
  const Text read_as = DecodeUtf8(free.out).value().substr(0, 1);
  const Text symbol = read_as == U"Q" ? U"X" : U"Q";
  std::vector<std::string> args = common;
  args.insert(args.end(), {"--fix", EncodeUtf8(code + U"=" + symbol)});
  const CliRun fixed = RunCli(args, enciphered_);
  ASSERT_EQ(fixed.exit_status, 0) << fixed.err;

  std::istringstream in(EncodeUtf8(cipher));
  std::istringstream out(fixed.out);
  std::string in_line;
  std::string out_line;
  std::size_t places = 0;
  while (std::getline(in, in_line) && std::getline(out, out_line)) {
    const Text codes = DecodeUtf8(in_line).value();
    const Text symbols = DecodeUtf8(out_line).value();
    ASSERT_EQ(symbols.size(), codes.size() / 3) << out_line;
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      if (codes.substr(3 * i, 3) != code) continue;
      EXPECT_EQ(symbols.substr(i, 1), symbol) << "line " << in_line;
      ++places;
    }
  }
  EXPECT_GE(places, 1u);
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

// Far more text than the search reads, with a code that only its very end
// holds: the whole is read with the key found, line for line and group for
// symbol, the last code too.
TEST_F(CliAttackTest, TheWholeOfALongTextIsReadWithTheKeyFound) {
  const std::string key = PathToUtf8(key_->Path());
  std::string last;
  for (const char* symbol : {"@", "/", "Q", "X", "Z", "9"}) {
    if (plain_.find(symbol) != std::string::npos) continue;
    const CliRun encoded = RunCli({"encode", "--key", key}, std::string(symbol) + "\n");
    ASSERT_EQ(encoded.exit_status, 0) << encoded.err;
    last = encoded.out;
    break;
  }
  ASSERT_FALSE(last.empty()) << "every candidate symbol is in the text";
  std::string text;
  while (text.size() < 200'000) text += enciphered_;
  text += last;
  const TemporaryDirectory work;
  WriteBytes(work / "long.enc", text);
  const CliRun run =
      RunCli({"attack", "--effort", "quick", "--seed", "3", PathToUtf8(work / "long.enc")});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  std::istringstream in(text);
  std::istringstream out(run.out);
  std::string in_line;
  std::string out_line;
  std::size_t lines = 0;
  while (std::getline(in, in_line)) {
    ASSERT_TRUE(std::getline(out, out_line)) << "line " << lines + 1 << " missing";
    const Text codes = DecodeUtf8(in_line).value();
    EXPECT_EQ(DecodeUtf8(out_line).value().size(), codes.size() / 3) << "line " << lines + 1;
    ++lines;
  }
  EXPECT_FALSE(std::getline(out, out_line)) << "more lines than the input";
  // The count is of the whole text, not of what the search read.
  EXPECT_NE(run.err.find(" in " + std::to_string((text.size() - lines) / 3) + " characters;"),
            std::string::npos)
      << run.err;
}

#ifndef _WIN32
// Standard input from a pipe cannot be read twice; it is kept for the second
// reading, and gives what the same bytes in a file give.
// The text given ten times over reads as well as once: the search's
// temperatures and moves follow how often its windows repeat.
TEST_F(CliAttackTest, TheTextGivenSeveralTimesReadsAsOnce) {
  std::vector<double> shares;
  for (const int copies : {1, 10}) {
    std::string text;
    for (int i = 0; i < copies; ++i) text += enciphered_;
    const CliRun run = RunCli({"attack", "-q", "--seed", "2", "--threads", "2"}, text);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::string first = run.out.substr(0, run.out.size() / static_cast<std::size_t>(copies));
    const Text read = DecodeUtf8(first).value_or(Text{});
    const Text plain = DecodeUtf8(plain_).value_or(Text{});
    std::size_t right = 0;
    for (std::size_t i = 0; i < plain.size() && i < read.size(); ++i) right += read[i] == plain[i];
    shares.push_back(static_cast<double>(right) / static_cast<double>(plain.size()));
  }
  EXPECT_GE(shares[0], 0.8);
  EXPECT_GE(shares[1], shares[0] - 0.05) << "once " << shares[0] << ", ten times " << shares[1];
}

TEST_F(CliAttackTest, AttackFromAPipeReadsAsFromAFile) {
  const TemporaryDirectory work;
  WriteBytes(work / "text.enc", enciphered_ + enciphered_);
  const std::vector<std::string> options = {"--effort", "quick", "--seed", "5", "-q"};
  std::vector<std::string> from_file = {"attack"};
  from_file.insert(from_file.end(), options.begin(), options.end());
  from_file.push_back(PathToUtf8(work / "text.enc"));
  const CliRun file = RunCli(from_file);
  ASSERT_EQ(file.exit_status, 0) << file.err;
  std::string command =
      "cat '" + PathToUtf8(work / "text.enc") + "' | '" + PathToUtf8(CliPath()) + "' attack";
  for (const std::string& option : options) command += " " + option;
  const CliRun pipe = RunProgram("/bin/sh", {"-c", command});
  ASSERT_EQ(pipe.exit_status, 0) << pipe.err;
  EXPECT_EQ(pipe.out, file.out);
  // Standard input that is a file is read again from where it stood, and
  // once however often it is named, as decode reads it.
  const CliRun redirected =
      RunCli({"attack", "--effort", "quick", "--seed", "5", "-q"}, enciphered_ + enciphered_);
  EXPECT_EQ(redirected.out, file.out);
  const CliRun twice = RunCli({"attack", "--effort", "quick", "--seed", "5", "-q", "-", "-"},
                              enciphered_ + enciphered_);
  EXPECT_EQ(twice.out, file.out);
}
#endif

#if !defined(_WIN32)
// A search whose threads the system will not start (here, for want of
// address space for their stacks) ends in our own words, status 1, OUT as
// it was and nothing left beside it, rather than an abort.
TEST_F(CliAttackTest, ThreadsTheSystemWillNotGiveAreAnErrorAndOutIsKept) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizer reserves more address space than any limit leaves";
#endif
#endif
  const std::filesystem::path prlimit = "/usr/bin/prlimit";
  if (!std::filesystem::exists(prlimit)) GTEST_SKIP() << "no " << prlimit;
  TemporaryDirectory out;
  WriteBytes(out / "out.txt", "as it was\n");
  // Each thread's stack takes megabytes of address space; a thousand of
  // them cannot fit in 200 MB.
  const CliRun run = RunProgram(prlimit,
                                {"--as=200000000", PathToUtf8(CliPath()), "attack", "--threads",
                                 "1024", "--effort", "2s", "-o", PathToUtf8(out / "out.txt")},
                                enciphered_);
  EXPECT_EQ(run.exit_status, 1) << run.err;
  EXPECT_TRUE(run.err.starts_with("homofon-cli: ")) << run.err;
  EXPECT_TRUE(run.err.find("would not start search thread") != std::string::npos ||
              run.err.find("not enough memory") != std::string::npos)
      << run.err;
  EXPECT_EQ(ReadBytes(out / "out.txt"), "as it was\n");
  EXPECT_EQ(DirectoryFiles(out.Path()).size(), 1u);
}
#endif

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
      {{"--effort", "0s"}, "123\n", 2, "--effort: '0s': a time budget must be more than nothing"},
      {{"--effort", "5h"}, "123\n", 2, "--effort: '5h': a time is a number of ms, s or m"},
      {{"--effort", "2000000s"}, "123\n", 2, "--effort: '2000000s': at most 1000000 s"},
      {{"--language", "xx"}, "123\n", 2, "--language xx: no model of Homofon text"},
      {{"--language", "es"}, "123\n", 2, "Homofon text in it needs a key whose alphabet"},
      {{"--threads", "0"}, "123\n", 2, "--threads"},
      {{"--seed", "-1"}, "123\n", 2, "--seed: '-1' is not a whole number"},
      {{"-o", ""}, "123\n", 2, "--output: must not be empty"},
      {{}, "123456\n1\n", 2, "line 2: 1 character, not whole groups of three"},
      {{"--alphabet", ""}, "123\n", 2, "--alphabet"},
      {{"no-such-file.enc"}, "", 2, "cannot read no-such-file.enc"},
      // --fix CODE=SYMBOL: three characters, '=', a symbol of the alphabet.
      {{"--fix", "123"}, "123456\n", 2, "--fix: '123' is not CODE=SYMBOL"},
#if !defined(_WIN32)
      // Windows takes arguments as UTF-16, which no invalid UTF-8 reaches.
      {{"--fix", "12\xff=a"}, "123456\n", 2, "--fix: not valid UTF-8"},
#endif
      {{"--fix", "12=a"}, "123456\n", 2, "--fix: '12=a' is not CODE=SYMBOL"},
      {{"--fix", "123="}, "123456\n", 2, "--fix: '123=' is not CODE=SYMBOL"},
      {{"--fix", "xyz=a"}, "123456\n", 2, "--fix xyz=a: the text holds no code 'xyz'"},
      {{"--fix", "123=ab"}, "123456\n", 2, "'ab' is not a symbol of the alphabet"},
      {{"--fix", "123=a", "--fix", "123=b"}, "123456\n", 2, "code '123' is fixed on two symbols"},
      {{"--fix", "123=a", "--fix", "456=a", "--fix", "789=a", "--fix", "abc=a"},
       "123456789abc\n",
       2,
       "more than three codes fixed on 'a'"},
      // The code may hold '=', and so may the symbol; a fix given twice is one.
      {{"--alphabet", "ascii", "--fix", "12===", "--fix", "12===", "--effort", "quick"},
       "12=456\n",
       0,
       "attack: 2 distinct codes in 2 characters;"},
      // Too little to read, but a reading all the same, and the reason.
      {{"--effort", "quick"}, "123456123\n", 0, "too little text: 3 characters, about 600 needed"},
      {{"--effort", "quick"}, "123\n", 0, "attack: 1 distinct code in 1 character;"},
      {{"--effort", "quick"}, "123\n", 0, "too little text: 1 character, about 600 needed"},
      {{"--effort", "quick", "--alphabet", "ascii", "--crib", "abc"},
       "123456\n123\n",
       0,
       "the crib is longer than any line of the text"},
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
    // Outside bytes are never echoed raw.
    EXPECT_EQ(run.err.find('\xff'), std::string::npos) << run.err;
    if (c.status != 0) {
      EXPECT_TRUE(run.out.empty()) << run.out;
    }
  }
}

}  // namespace
}  // namespace homofon::testing
