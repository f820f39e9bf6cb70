// SPDX-License-Identifier: GPL-3.0-or-later
// encode and decode through the built program, with keys of its own making.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cipher/commands.h"
#include "core/text/line_list.h"
#include "core/text/utf8_path.h"
#include "tests/cli/cli_run.h"

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

class CliCipherTest : public ::testing::Test {
 protected:
  // Over printable ASCII, so a space is a character the key leaves out.
  static void SetUpTestSuite() {
    key_ = new TemporaryDirectory;
    const CliRun keygen =
        RunCli({"keygen", "--alphabet", "ascii", "--key", PathToUtf8(key_->Path())});
    ASSERT_EQ(keygen.exit_status, 0) << keygen.err;
  }
  static void TearDownTestSuite() {
    delete key_;
    key_ = nullptr;
  }

  static CliRun Encode(std::string_view input) {
    return RunCli({"encode", "--quiet", "--key", PathToUtf8(key_->Path())}, input);
  }
  static CliRun Decode(std::string_view input) {
    return RunCli({"decode", "--key", PathToUtf8(key_->Path())}, input);
  }

  static TemporaryDirectory* key_;
};

TemporaryDirectory* CliCipherTest::key_ = nullptr;

struct RoundTripCase {
  const char* name;
  std::string input;
  std::string decoded;  // the input less what is outside the alphabet, LF after every line
};

TEST_F(CliCipherTest, DecodeGivesBackTheInputLessWhatIsOutsideTheAlphabet) {
  const RoundTripCase cases[] = {
      {"spaces dropped", "Hello, World!\n", "Hello,World!\n"},
      {"no final line break", "abc", "abc\n"},
      {"CR LF, CR and LF", "a b\r\nc\rd\ne", "ab\nc\nd\ne\n"},
      {"line and paragraph separators", "ab\u2028cd\u2029e\n", "ab\ncd\ne\n"},
      {"empty lines kept", "\n\nx\n\n", "\n\nx\n\n"},
      {"only line breaks", "\r\n\r\n", "\n\n"},
      {"empty input", "", ""},
      {"letters outside ASCII", "zażółć gęślą jaźń\tok\n", "zagljaok\n"},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun encoded = Encode(c.input);
    ASSERT_EQ(encoded.exit_status, 0) << encoded.err;
    EXPECT_EQ(encoded.out.find_first_not_of("0123456789\n"), std::string::npos) << encoded.out;
    const CliRun decoded = Decode(encoded.out);
    ASSERT_EQ(decoded.exit_status, 0) << decoded.err;
    EXPECT_EQ(decoded.out, c.decoded);
    EXPECT_TRUE(encoded.err.empty() && decoded.err.empty());
  }
}

// Each line of code is three digits per enciphered character, line for line.
TEST_F(CliCipherTest, EachLineBecomesThreeCharactersPerSymbol) {
  const CliRun encoded = Encode("ab c\r\n\r\n~");
  ASSERT_EQ(encoded.exit_status, 0);
  const std::string out = encoded.out;
  const std::size_t first_break = out.find('\n');
  ASSERT_NE(first_break, std::string::npos);
  EXPECT_EQ(first_break, 9u);
  EXPECT_EQ(out.substr(first_break), "\n\n" + out.substr(first_break + 2, 3) + "\n");
  EXPECT_EQ(out.size(), 9u + 1 + 1 + 3 + 1);
}

// Every run seeds its generator from the system: the same text gives other
// codes each time, from the first group on, and which of a symbol's codes a
// place takes is not the same from run to run.
TEST_F(CliCipherTest, EveryRunDrawsItsOwnCodesAndEachDecodesToTheText) {
  std::string text;
  while (text.size() < 3000) text += "Spotkanie o 12.\n";
  const CliRun first = Encode(text);
  const CliRun second = Encode(text);
  ASSERT_EQ(first.exit_status, 0) << first.err;
  ASSERT_EQ(second.exit_status, 0) << second.err;
  ASSERT_EQ(first.out.size(), second.out.size());
  EXPECT_NE(first.out.substr(0, 30), second.out.substr(0, 30));

  // Two independent draws among three codes agree a third of the time:
  // over about 2,600 groups, well between a quarter and two fifths.
  std::size_t groups = 0;
  std::size_t same = 0;
  for (std::size_t at = 0; at < first.out.size();) {
    if (first.out[at] == '\n') {
      ++at;
      continue;
    }
    ++groups;
    same += first.out.compare(at, 3, second.out, at, 3) == 0;
    at += 3;
  }
  ASSERT_GT(groups, 2000u);
  EXPECT_GT(same * 4, groups);
  EXPECT_LT(same * 5, groups * 2);

  const CliRun first_decoded = Decode(first.out);
  const CliRun second_decoded = Decode(second.out);
  EXPECT_EQ(first_decoded.out, second_decoded.out);
  EXPECT_EQ(first_decoded.out.substr(0, 14), "Spotkanieo12.\n");
}

TEST_F(CliCipherTest, WorksWithAnAlphabetBeyondAscii) {
  const TemporaryDirectory work;
  std::string alphabet;
  for (char c = '!'; c <= 't'; ++c) alphabet += c;
  alphabet += "ąćęłńóśźż \n";  // 84 + 10 symbols; the final line break is not one
  WriteBytes(work / "alphabet.txt", alphabet);
  const std::string key = PathToUtf8(work / "key");
  ASSERT_EQ(
      RunCli({"keygen", "--key", key, "--alphabet", PathToUtf8(work / "alphabet.txt")}).exit_status,
      0);
  const CliRun encoded = RunCli({"encode", "--key", key}, "zażółć gęślą\n");
  ASSERT_EQ(encoded.exit_status, 0) << encoded.err;
  EXPECT_EQ(RunCli({"decode", "--key", key}, encoded.out).out, "ażółć gęślą\n");
}

// A big text goes through in pieces; the result must be that of one command
// over the whole text, also where a CR LF straddles the place of a cut.
TEST_F(CliCipherTest, BigInputEncodesAsOneCommandOverTheWholeText) {
  std::string input(std::size_t{1} << 20, 'a');
  input.back() = '\r';
  input += "\nb c\n";
  for (int i = 0; input.size() < (std::size_t{5} << 20); ++i) {
    input += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
  }
  const CliRun encoded = Encode(input);
  ASSERT_EQ(encoded.exit_status, 0) << encoded.err;

  // One command over the whole text gives lines of the same lengths; the
  // codes in them are drawn afresh by every run.
  CipherState state;
  const MemoryLineList source(DecodeUtf8(input).value());
  MemoryLineList target;
  EncodeCommand(state, key_->Path(), source, target);
  std::string expected_shape;
  for (const Text& line : target.Lines()) expected_shape += std::to_string(line.size()) + " ";
  std::string shape;
  for (std::size_t at = 0; at < encoded.out.size();) {
    const std::size_t end = encoded.out.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    shape += std::to_string(end - at) + " ";
    at = end + 1;
  }
  EXPECT_TRUE(shape == expected_shape) << "the lines differ in number or length";

  const CliRun decoded = Decode(encoded.out);
  ASSERT_EQ(decoded.exit_status, 0);
  std::string plain;
  for (const Text& line : source.Lines()) {
    for (const char32_t c : line) {
      if (c != U' ') plain += static_cast<char>(c);
    }
    plain += '\n';
  }
  EXPECT_TRUE(decoded.out == plain)
      << "decoded " << decoded.out.size() << " bytes, expected " << plain.size();
}

// Without --key the program reads the key beside its real file, wherever it
// is started from and through whatever link; the default key there keeps a
// Polish sentence whole, spaces and marks included.
TEST(CliKeyDirectoryTest, DefaultIsTheDirectoryOfTheProgramsRealFile) {
  const std::string line = "Zażółć gęślą jaźń, 12:30!\n";
  const TemporaryDirectory elsewhere;
  const fs::path link = elsewhere / "homofon-cli";
  std::error_code error;
  fs::create_symlink(CliPath(), link, error);
  // Windows lets only administrators and developer mode make symbolic links.
  if (error) GTEST_SKIP() << "cannot make a symbolic link here: " << error.message();
  const CliRun through_link = RunProgram(link, {"encode"}, line);
  ASSERT_EQ(through_link.exit_status, 0) << through_link.err;
  EXPECT_EQ(through_link.out.size(), 3 * 25 + 1) << through_link.out;
  EXPECT_EQ(RunCli({"decode", "--key", HOMOFON_BIN_DIR}, through_link.out).out, line);
  EXPECT_EQ(RunProgram(link, {"decode"}, through_link.out).out, line);
}

}  // namespace
}  // namespace homofon::testing
