// SPDX-License-Identifier: GPL-3.0-or-later
// homofon-cli attack on ciphers of free homophones (--symbols chars and
// words) through the built program: ciphers made here from held-out text,
// as people transcribe symbol ciphers, read back; letters held by --fix;
// what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/text.h"
#include "tests/cli/cli_run.h"

namespace homofon::testing {
namespace {

// `count` letters (A-Z) of held-out English from the `skip`th on: text
// the models were not made from.
std::string HeldOutLetters(std::size_t skip, std::size_t count) {
  std::ifstream in(HOMOFON_HELD_OUT_DIR "/held-out-letters-en.txt", std::ios::binary);
  std::string letters;
  char c = 0;
  while (letters.size() < skip + count && in.get(c)) {
    if (std::isalpha(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80) {
      letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  return letters.size() > skip ? letters.substr(skip) : std::string{};
}

// A cipher of `plain` with `symbols` homophones shared among its letters in
// proportion to their counts (at least one each); every place draws one of
// its letter's homophones at random. By place: the symbol's number.
std::vector<int> Encipher(const std::string& plain, int symbols, std::uint32_t seed) {
  std::array<int, 26> count{};
  for (const char c : plain) ++count[static_cast<std::size_t>(c - 'A')];
  std::array<int, 26> homophones{};
  int given = 0;
  for (std::size_t l = 0; l < 26; ++l) {
    if (count[l] == 0) continue;
    homophones[l] =
        std::max(1, static_cast<int>(static_cast<double>(symbols) * count[l] / plain.size() + 0.5));
    given += homophones[l];
  }
  while (given != symbols) {
    // The most common letter takes or gives the difference.
    const std::size_t most = static_cast<std::size_t>(
        std::max_element(homophones.begin(), homophones.end()) - homophones.begin());
    homophones[most] += given < symbols ? 1 : -1;
    given += given < symbols ? 1 : -1;
  }
  std::array<int, 26> first{};
  for (std::size_t l = 1; l < 26; ++l) first[l] = first[l - 1] + homophones[l - 1];
  std::mt19937 random(seed);
  std::vector<int> cipher;
  for (const char c : plain) {
    const auto l = static_cast<std::size_t>(c - 'A');
    cipher.push_back(first[l] +
                     static_cast<int>(random() % static_cast<std::uint32_t>(homophones[l])));
  }
  return cipher;
}

// Symbols as characters: ASCII marks, '=' and '"' among them, and a few
// Polish letters, for 63 in all.
const std::vector<std::string>& CharSymbols() {
  static const std::vector<std::string> symbols = [] {
    std::vector<std::string> all;
    for (const char c :
         std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz=\"+%#@")) {
      all.emplace_back(1, c);
    }
    for (const char* polish : {"\u0105", "\u0107", "\u0119", "\u0142", "\u0144"}) {
      all.emplace_back(polish);
    }
    return all;
  }();
  return symbols;
}

// Lines of 17 symbols: characters written together, numbers apart.
std::string Transcribe(const std::vector<int>& cipher, bool chars) {
  std::string text;
  for (std::size_t i = 0; i < cipher.size(); ++i) {
    if (chars) {
      text += CharSymbols().at(static_cast<std::size_t>(cipher[i]));
    } else {
      text += std::to_string(cipher[i] + 1);
      if (i % 17 != 16) text += ' ';
    }
    if (i % 17 == 16) text += '\n';
  }
  if (cipher.size() % 17 != 0) text += '\n';
  return text;
}

// The output's letters, lines joined, and its lines.
std::string Letters(const std::string& out, std::size_t& lines) {
  std::string letters;
  lines = 0;
  for (const char c : out) {
    if (c == '\n') {
      ++lines;
    } else {
      letters += c;
    }
  }
  return letters;
}

TEST(CliFreeAttackTest, SyntheticCiphersOfEachFormReadRight) {
  struct Case {
    const char* form;
    std::size_t skip;
    std::size_t letters;
    int symbols;
  };
  for (const Case& c : {Case{"chars", 0, 408, 54}, Case{"words", 20000, 408, 54}}) {
    SCOPED_TRACE(c.form);
    const std::string plain = HeldOutLetters(c.skip, c.letters);
    ASSERT_EQ(plain.size(), c.letters) << "held-out text too short";
    const std::vector<int> cipher = Encipher(plain, c.symbols, 11);
    const std::string text = Transcribe(cipher, c.form == std::string("chars"));
    const CliRun run =
        RunCli({"attack", "--symbols", c.form, "--language", "en", "--seed", "1"}, text);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    std::size_t lines = 0;
    const std::string read = Letters(run.out, lines);
    EXPECT_EQ(lines, (c.letters + 16) / 17) << run.out;
    ASSERT_EQ(read.size(), plain.size()) << run.out;
    std::size_t right = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) right += read[i] == plain[i];
    EXPECT_GE(right * 100, plain.size() * 95) << read << "\n" << plain;
    EXPECT_NE(run.err.find("distinct symbols in " + std::to_string(c.letters) + " symbols;"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("likely right"), std::string::npos) << run.err;
  }
}

// Each --fix holds a symbol on a letter that the search alone reads it as
// otherwise, wherever the symbol stands; the symbol is everything before the
// last '=', so '=' itself can be fixed.
TEST(CliFreeAttackTest, AFixedSymbolReadsAsItsLetter) {
  const std::string plain = HeldOutLetters(3000, 120);
  const std::vector<int> cipher = Encipher(plain, 30, 5);
  const std::string text = Transcribe(cipher, true);
  const std::vector<std::string> common = {"attack",   "--symbols", "chars",  "--language", "en",
                                           "--effort", "quick",     "--seed", "2",          "-q"};
  const CliRun alone = RunCli(common, text);
  ASSERT_EQ(alone.exit_status, 0) << alone.err;
  std::size_t lines = 0;
  const std::string alone_read = Letters(alone.out, lines);
  ASSERT_EQ(alone_read.size(), cipher.size());

  // The symbol of the first place, and '=' on a line of its own.
  const std::string first = CharSymbols()[static_cast<std::size_t>(cipher[0])];
  const char first_letter = alone_read[0] == 'Q' ? 'Z' : 'Q';
  std::vector<std::string> args = common;
  args.insert(args.end(),
              {"--fix", first + "=" + std::string(1, static_cast<char>(std::tolower(first_letter))),
               "--fix", "==J"});
  const CliRun fixed = RunCli(args, text + "=\n");
  ASSERT_EQ(fixed.exit_status, 0) << fixed.err;
  const std::string fixed_read = Letters(fixed.out, lines);
  ASSERT_EQ(fixed_read.size(), cipher.size() + 1);
  std::size_t places = 0;
  for (std::size_t i = 0; i < cipher.size(); ++i) {
    if (cipher[i] == cipher[0]) {
      EXPECT_EQ(fixed_read[i], first_letter) << i;
      ++places;
    }
  }
  EXPECT_GE(places, 1u);
  EXPECT_EQ(fixed_read.back(), 'J');

  // The mapping says the same, one line a symbol.
  args.push_back("--mapping");
  const CliRun mapping = RunCli(args, text + "=\n");
  ASSERT_EQ(mapping.exit_status, 0) << mapping.err;
  EXPECT_TRUE(mapping.out.starts_with("# homofon-cli attack:")) << mapping.out;
  EXPECT_NE(mapping.out.find("\n\"=\" -> J "), std::string::npos) << mapping.out;
  const std::string quoted = first == "\"" ? "\"\\\"\"" : "\"" + first + "\"";
  EXPECT_NE(mapping.out.find("\n" + quoted + " -> " + std::string(1, first_letter) + " "),
            std::string::npos)
      << mapping.out;
}

TEST(CliFreeAttackTest, TheSpaceOfLettersAndSpaceIsWrittenAndFixedAsSpace) {
  const CliRun run =
      RunCli({"attack", "--symbols", "words", "--plain", "letters+space", "--language", "en",
              "--effort", "quick", "--fix", "7=space", "--fix", "12=e", "-q"},
             "12 7 12\n\n7\n");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, "E E\n\n \n");
}

// A crib's letters are kept, case folded; its spaces go without a word when
// the plaintext has none, and other characters with a warning. A crib that
// would read a symbol as two letters fits nowhere.
TEST(CliFreeAttackTest, TheCribIsFoldedToTheLettersOfThePlaintext) {
  struct Case {
    std::string crib;
    std::string cipher;
    std::string out;  // empty: the crib fits nowhere
    bool warned;
  };
  const std::vector<Case> cases = {
      {"Dear Anna", "1 2 3 4 3 5 5 3\n", "DEARANNA\n", false},
      {"dEAR, aNNA!", "1 2 3 4 6 5 5 3\n", "DEARANNA\n", true},
      {"Dear Anna", "1 2 3 4 5 4 4 5\n", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crib + " in " + c.cipher);
    const CliRun run = RunCli(
        {"attack", "--symbols", "words", "--language", "en", "--effort", "quick", "--crib", c.crib},
        c.cipher);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err.find("--crib has characters that are not letters") != std::string::npos,
              c.warned)
        << run.err;
    if (c.out.empty()) {
      EXPECT_NE(run.err.find("the crib fits nowhere"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.out, c.out);
    }
  }
}

// A cipher given five times over reads as well as once: the search's
// temperatures and moves follow how often its windows repeat.
TEST(CliFreeAttackTest, ACipherGivenSeveralTimesReadsAsOnce) {
  const std::string plain = HeldOutLetters(60000, 408);
  ASSERT_EQ(plain.size(), 408u) << "held-out text too short";
  const std::string once = Transcribe(Encipher(plain, 54, 9), true);
  for (const int copies : {1, 5}) {
    std::string text;
    for (int i = 0; i < copies; ++i) text += once;
    const CliRun run = RunCli(
        {"attack", "-q", "--seed", "3", "--threads", "2", "--symbols", "chars", "--language", "en"},
        text);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    std::size_t lines = 0;
    const std::string read = Letters(run.out, lines);
    ASSERT_EQ(read.size(), plain.size() * static_cast<std::size_t>(copies));
    std::size_t right = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) right += read[i] == plain[i];
    EXPECT_GE(right * 100, plain.size() * 95) << copies << " copies: " << read.substr(0, 408);
  }
}

// A poor verdict says what it can see of its cause in the place of the usual
// advice: the other language, a cipher of numbers read a digit at a time, a
// crib that the text does not hold. A right reading says nothing of the kind.
TEST(CliFreeAttackTest, APoorVerdictNamesItsLikeliestCause) {
  const std::string plain = HeldOutLetters(40000, 408);
  ASSERT_EQ(plain.size(), 408u) << "held-out text too short";
  const std::vector<int> cipher = Encipher(plain, 54, 5);
  const std::string numbers = Transcribe(cipher, false);
  const std::string chars = Transcribe(cipher, true);
  struct Case {
    std::vector<std::string> args;
    std::string text;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{"--symbols", "words", "--language", "pl"}, numbers, "try --language en"},
      {{"--symbols", "chars", "--language", "en"}, numbers,
       "its symbols are digits alone: a cipher written in numbers reads with --symbols words"},
      {{"--symbols", "chars", "--language", "en", "--crib", "quixotic jazz"}, chars,
       "without the crib it reads as real text"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"attack", "--seed", "1", "--threads", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args, c.text);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_NE(run.err.find("probably wrong"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
  // Read right, and named twice as standard input (a file here): once.
  const CliRun right = RunCli(
      {"attack", "--seed", "1", "--threads", "2", "--symbols", "chars", "--language", "en", "-",
       "-"},
      chars);
  ASSERT_EQ(right.exit_status, 0) << right.err;
  std::size_t lines = 0;
  EXPECT_EQ(Letters(right.out, lines).size(), plain.size()) << right.out;
  EXPECT_NE(right.err.find("likely right"), std::string::npos) << right.err;
  EXPECT_EQ(right.err.find("try "), std::string::npos) << right.err;
}

TEST(CliFreeAttackTest, BadInputAndOptionsAreRefusedWithTheirPlace) {
  const std::string long_token(300, 'x');
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--plain", "letters"}, "123\n", "--plain is for --symbols chars or words"},
      {{"--symbols", "chars", "--alphabet", "ascii"}, "ab\n", "--alphabet is for --symbols groups"},
      {{"--symbols", "bits"}, "ab\n", "--symbols"},
      {{"--symbols", "chars", "--plain", "digits"}, "ab\n", "--plain"},
      {{"--symbols", "chars", "--fix", "ab=E"},
       "ab\n",
       "'ab=E' is not SYMBOL=LETTER: the symbol is one character"},
      {{"--symbols", "words", "--fix", "a b=E"}, "ab\n", "the symbol is a token without spaces"},
      {{"--symbols", "words", "--fix", "=E"}, "7 8\n", "'=E' is not SYMBOL=LETTER"},
      {{"--symbols", "words", "--fix", "7="}, "7 8\n", "'7=' is not SYMBOL=LETTER"},
      {{"--symbols", "words", "--fix", "7=EE"}, "7 8\n", "'7=EE' names no letter of the language"},
#if !defined(_WIN32)
      // Windows takes arguments as UTF-16, which no invalid UTF-8 reaches.
      {{"--symbols", "words", "--fix", "7\xff=E"}, "7 8\n", "--fix: not valid UTF-8"},
#endif
      {{"--symbols", "words", "--fix", "7=1"}, "7 8\n", "'7=1' names no letter of the language"},
      {{"--symbols", "words", "--fix", "7=space"},
       "7 8\n",
       "'space' only with --plain letters+space"},
      {{"--symbols", "words", "--fix", "99=E"}, "7 8\n", "--fix: the text holds no symbol \"99\""},
      {{"--symbols", "words", "--fix", "7=E", "--fix", "7=t"},
       "7 8\n",
       "symbol \"7\" is fixed on two letters, E and T"},
      {{"--symbols", "chars"}, "", "no symbol to read"},
      {{"--symbols", "words"}, " \r\n\t\n", "no symbol to read"},
      {{"--symbols", "words"},
       "1 2\n3 \xff\n",
       "standard input, line 2: not valid UTF-8 at byte offset 6"},
      {{"--symbols", "words"},
       "1\n2 " + long_token + "\n",
       "standard input, line 2: a token of more than 256 bytes at byte offset 4"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"attack", "--language", "en"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = RunCli(args, c.input);
    EXPECT_EQ(run.exit_status, 2) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.starts_with("homofon-cli: ")) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

}  // namespace
}  // namespace homofon::testing
