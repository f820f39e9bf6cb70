// SPDX-License-Identifier: GPL-3.0-or-later
// homofon-cli attack on ciphers of free homophones (--symbols chars and
// words) through the built program: ciphers made here from held-out text,
// as people transcribe symbol ciphers, read back; letters held by --fix;
// what it refuses.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/json.h"
#include "core/text/text.h"
#include "core/text/utf8_path.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temporary_directory.h"

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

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
      {{"--symbols", "chars", "--language", "en"},
       numbers,
       "its symbols are digits alone: a cipher written in numbers reads with --symbols words"},
      {{"--symbols", "chars", "--language", "en", "--crib", "quixotic jazz"},
       chars,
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
  const CliRun right = RunCli({"attack", "--seed", "1", "--threads", "2", "--symbols", "chars",
                               "--language", "en", "-", "-"},
                              chars);
  ASSERT_EQ(right.exit_status, 0) << right.err;
  std::size_t lines = 0;
  EXPECT_EQ(Letters(right.out, lines).size(), plain.size()) << right.out;
  EXPECT_NE(right.err.find("likely right"), std::string::npos) << right.err;
  EXPECT_EQ(right.err.find("try "), std::string::npos) << right.err;
}

// The letters and the word spaces of held-out English, as letters+space
// reads them: `count` letters from the `skip`th on.
std::string HeldOutWords(std::size_t skip, std::size_t count) {
  std::ifstream in(HOMOFON_HELD_OUT_DIR "/held-out-letters-en.txt", std::ios::binary);
  std::string words;
  std::size_t letters = 0;
  char c = 0;
  while (letters < skip + count && in.get(c)) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalpha(byte) && byte < 0x80) {
      if (letters++ >= skip) words += static_cast<char>(std::toupper(byte));
    } else if (!words.empty() && words.back() != ' ') {
      words += ' ';
    }
  }
  if (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

std::string Report(const CliRun& run) {
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "one line";
  return run.out;
}

// The report without its one field that a seed does not fix.
std::string WithoutSeconds(std::string report) {
  const std::size_t at = report.find("\"seconds\":");
  if (at != std::string::npos) report.erase(at, report.find(',', at) + 1 - at);
  return report;
}

// --report holds what the text and standard error say, and the key both
// ways; --key-table and the report give the key back to --fix-from and
// --start, which read the same.
TEST(CliFreeAttackTest, OneReportSaysWhatTheTextAndStandardErrorSay) {
  const std::string plain = HeldOutLetters(40000, 400);
  ASSERT_EQ(plain.size(), 400u) << "held-out text too short";
  const std::vector<int> cipher = Encipher(plain, 54, 13);
  const TemporaryDirectory directory;
  const std::string file = PathToUtf8(directory / "cipher.txt");
  WriteBytes(directory / "cipher.txt", Transcribe(cipher, false));
  const std::string crib = plain.substr(200, 9);
  const std::string held = std::to_string(cipher[5] + 1);
  const std::vector<std::string> common = {
      "attack", "--symbols", "words", "--language",          "en", "--seed", "3",
      "--crib", crib,        "--fix", held + "=" + plain[5], file};
  std::vector<std::string> args = common;
  args.insert(args.end(), {"--key-table", "--report", "-", "-o", PathToUtf8(directory / "out")});
  const CliRun run = RunCli(args);
  const Expected<cli::JsonValue> report = cli::ParseJson(Report(run));
  ASSERT_TRUE(report) << report.error().message;
  const auto field = [&](const char* name) {
    const cli::JsonValue* value = report->Member(name);
    EXPECT_NE(value, nullptr) << name;
    return value ? *value : cli::JsonValue{};
  };
  const std::string text = ReadBytes(directory / "out");
  EXPECT_EQ(field("reading").string, text);
  EXPECT_FALSE(field("version").string.empty());
  ASSERT_EQ(field("inputs").items.size(), 1u);
  EXPECT_EQ(field("inputs").items[0].string, file);
  EXPECT_EQ(field("symbols").string, "words");
  EXPECT_EQ(field("language").string, "en");
  EXPECT_EQ(field("plain").string, "letters");
  EXPECT_EQ(field("seed").number, 3);
  EXPECT_EQ(field("effort").string, "normal");
  EXPECT_GE(field("runs").number, 2);
  EXPECT_GT(field("moves").number, 0);
  EXPECT_GE(field("seconds").number, 0);
  const std::set<int> distinct(cipher.begin(), cipher.end());
  EXPECT_EQ(field("distinct").number, static_cast<double>(distinct.size()));
  EXPECT_EQ(field("places").number, 400);
  EXPECT_NEAR(field("multiplicity").number, static_cast<double>(distinct.size()) / 400, 1e-4);
  EXPECT_GT(field("score").Member("bits")->number, 1);
  EXPECT_GT(field("score").Member("language_bits")->number, 1);
  EXPECT_EQ(field("score").Member("per")->string, "letter");
  EXPECT_EQ(field("verdict").Member("name")->string, "likely right");
  EXPECT_NE(run.err.find("likely right"), std::string::npos) << run.err;
  // Where the crib went, in the report and on standard error alike.
  EXPECT_EQ(field("crib").Member("text")->string, crib);
  const double at = field("crib").Member("at")->number;
  EXPECT_EQ(plain.substr(static_cast<std::size_t>(at) - 1, crib.size()), crib);
  EXPECT_NE(run.err.find("the crib stands at letter " + std::to_string(static_cast<int>(at))),
            std::string::npos)
      << run.err;
  EXPECT_EQ(field("fixed").Member(held)->string, std::string(1, plain[5]));
  EXPECT_TRUE(field("nulls").items.empty());
  // The key, both ways, is the mapping's.
  std::vector<std::string> mapping_args = common;
  mapping_args.push_back("--mapping");
  const CliRun mapping = RunCli(mapping_args);
  ASSERT_EQ(mapping.exit_status, 0) << mapping.err;
  const cli::JsonValue key = field("key");
  std::size_t symbols = 0;
  for (const cli::JsonMember& member : key.Member("symbols")->members) {
    // Named, not bound: a lambda below takes the symbol.
    const std::string& symbol = member.name;
    const cli::JsonValue& read = member.value;
    ++symbols;
    const std::string line = "\"" + symbol + "\" -> " + read.Member("letter")->string + " " +
                             std::to_string(static_cast<int>(read.Member("count")->number)) + "\n";
    EXPECT_NE(mapping.out.find(line), std::string::npos) << line;
    const cli::JsonValue* letter = key.Member("letters")->Member(read.Member("letter")->string);
    ASSERT_NE(letter, nullptr);
    EXPECT_TRUE(std::any_of(letter->items.begin(), letter->items.end(),
                            [&](const cli::JsonValue& item) { return item.string == symbol; }));
  }
  EXPECT_EQ(symbols, distinct.size());

  // The table on standard error, after the report line, and the report
  // itself: either holds the key for another attack.
  const std::size_t table = run.err.find("\nA:");
  ASSERT_NE(table, std::string::npos) << run.err;
  WriteBytes(directory / "key.table", run.err.substr(table + 1));
  WriteBytes(directory / "key.json", run.out);
  for (const char* option : {"--fix-from", "--start"}) {
    for (const char* key_file : {"key.table", "key.json"}) {
      SCOPED_TRACE(std::string(option) + " " + key_file);
      const CliRun again = RunCli({"attack", "-q", "--symbols", "words", "--language", "en",
                                   "--seed", "4", option, PathToUtf8(directory / key_file), file});
      ASSERT_EQ(again.exit_status, 0) << again.err;
      EXPECT_EQ(again.out, text);
    }
  }
  // A text too short to search is read by the start it is given, not by
  // the letters' shares alone.
  const std::vector<int> opening(cipher.begin(), cipher.begin() + 60);
  WriteBytes(directory / "short.txt", Transcribe(opening, false));
  const CliRun short_run =
      RunCli({"attack", "-q", "--symbols", "words", "--language", "en", "--start",
              PathToUtf8(directory / "key.table"), PathToUtf8(directory / "short.txt")});
  ASSERT_EQ(short_run.exit_status, 0) << short_run.err;
  EXPECT_EQ(short_run.out.substr(0, 60), text.substr(0, 60));
}

// A cipher written into its grid along a walk, in two sections of rows, is
// read back in its letters' order with the walk given; the report holds the
// chain and the reading in both orders.
TEST(CliFreeAttackTest, ATransposedCipherReadsInItsLettersOrderWithTheTransformGiven) {
  const std::string plain = HeldOutLetters(60000, 340);
  ASSERT_EQ(plain.size(), 340u) << "held-out text too short";
  const std::vector<int> cipher = Encipher(plain, 63, 21);
  // Rows 0-9 and 10-19 of 17, each section walked one row down and two
  // columns across a letter: 10 and 17 share no factor, so no cell is met
  // twice.
  std::vector<int> grid(340);
  std::vector<std::size_t> cell_of(340);
  for (std::size_t k = 0; k < 340; ++k) {
    const std::size_t section = k / 170;
    const std::size_t j = k % 170;
    cell_of[k] = section * 170 + (j % 10) * 17 + (2 * j) % 17;
    grid[cell_of[k]] = cipher[k];
  }
  const TemporaryDirectory directory;
  WriteBytes(directory / "grid.txt", Transcribe(grid, true));
  const CliRun run =
      RunCli({"attack", "--symbols", "chars", "--language", "en", "--transform", "ndown:1,2@0-9",
              "--transform", "ndown:1,2@10-19", "--report", "-", "-o",
              PathToUtf8(directory / "out"), PathToUtf8(directory / "grid.txt")});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  std::size_t lines = 0;
  const std::string letters = Letters(ReadBytes(directory / "out"), lines);
  EXPECT_EQ(lines, 20u);
  ASSERT_EQ(letters.size(), plain.size());
  std::size_t right = 0;
  for (std::size_t k = 0; k < plain.size(); ++k) right += letters[k] == plain[k];
  EXPECT_GE(right, 323u) << letters;  // 95 %
  const Expected<cli::JsonValue> report = cli::ParseJson(Report(run));
  ASSERT_TRUE(report) << report.error().message;
  const cli::JsonValue* transform = report->Member("transform");
  ASSERT_NE(transform, nullptr);
  ASSERT_EQ(transform->Member("chain")->items.size(), 2u);
  EXPECT_EQ(transform->Member("chain")->items[1].string, "ndown:1,2@10-19");
  const std::string as_written = transform->Member("reading_as_written")->string;
  ASSERT_EQ(as_written.size(), 340u);
  for (std::size_t k = 0; k < 340; ++k) ASSERT_EQ(as_written[cell_of[k]], letters[k]) << k;
  std::string reading = report->Member("reading")->string;
  std::erase(reading, '\n');
  EXPECT_EQ(reading, letters);

  // With no hint: the candidates read are said, the chosen first, and its
  // reading is the one its chain gives when it is named. (How often the
  // right chain is found: bench/attack_transposition.)
  const CliRun found =
      RunCli({"attack", "--symbols", "chars", "--language", "en", "--effort", "quick",
              "--find-transposition", "--report", "-", "-o", PathToUtf8(directory / "found"),
              PathToUtf8(directory / "grid.txt")});
  ASSERT_EQ(found.exit_status, 0) << found.err;
  const Expected<cli::JsonValue> found_report = cli::ParseJson(Report(found));
  ASSERT_TRUE(found_report) << found_report.error().message;
  const cli::JsonValue* candidates = found_report->Member("candidates");
  ASSERT_NE(candidates, nullptr);
  ASSERT_GE(candidates->items.size(), 3u);
  EXPECT_LE(candidates->items.size(), 20u);
  // Those read at the effort asked for come first, at least three.
  std::size_t read_fully = 0;
  while (read_fully < candidates->items.size() &&
         candidates->items[read_fully].Member("effort")->string == "quick") {
    ++read_fully;
  }
  EXPECT_GE(read_fully, 3u);
  for (std::size_t i = read_fully; i < candidates->items.size(); ++i) {
    EXPECT_EQ(candidates->items[i].Member("effort")->string, "glance") << i;
  }
  std::vector<std::string> named = {"attack",     "--symbols", "chars",
                                    "--language", "en",        "--effort",
                                    "quick",      "-o",        PathToUtf8(directory / "named")};
  std::string words;
  const cli::JsonValue* chosen = found_report->Member("transform")->Member("chain");
  ASSERT_EQ(chosen->items.size(), candidates->items[0].Member("chain")->items.size());
  for (std::size_t i = 0; i < chosen->items.size(); ++i) {
    EXPECT_EQ(chosen->items[i].string, candidates->items[0].Member("chain")->items[i].string);
    named.insert(named.end(), {"--transform", chosen->items[i].string});
    words += (i ? " " : "") + chosen->items[i].string;
  }
  EXPECT_NE(
      found.err.find("attack: transposition 1, " + (words.empty() ? "as written" : words) + ", "),
      std::string::npos)
      << found.err;
  named.push_back(PathToUtf8(directory / "grid.txt"));
  const CliRun again = RunCli(named);
  ASSERT_EQ(again.exit_status, 0) << again.err;
  EXPECT_EQ(ReadBytes(directory / "named"), ReadBytes(directory / "found"));
}

// stats: the figures of a grid small enough to count by hand (ABABABAB:
// pairs AB four times and BA three, five repeats; ABA and BAB three times
// each; two places apart AA and BB three times each...), and the walk a
// grid was written along named with the pairs its order repeats.
TEST(CliFreeAttackTest, StatsCountWhatTheSymbolsRepeatAsWrittenAtEachDistanceAndAlongEachWalk) {
  const CliRun small = RunCli({"stats", "--symbols", "chars"}, "ABAB\r\nABAB\n");
  ASSERT_EQ(small.exit_status, 0) << small.err;
  for (const char* said :
       {"symbols 8, distinct 2, multiplicity 0.250", "index of coincidence 0.4286",
        "repeated pairs 5, repeated triples 4", "a grid of 2 rows of 4",
        "pairs repeated at each distance, most first: 1 5, 2 4, 3 3, 4 2",
        "pairs repeated along each walk of the grid, most first:"}) {
    EXPECT_NE(small.out.find(said), std::string::npos) << said << "\n" << small.out;
  }

  const std::string plain = HeldOutLetters(80000, 340);
  ASSERT_EQ(plain.size(), 340u) << "held-out text too short";
  const std::vector<int> cipher = Encipher(plain, 63, 22);
  std::vector<int> grid(340);
  for (std::size_t k = 0; k < 340; ++k) grid[(k % 20) * 17 + (2 * k) % 17] = cipher[k];
  std::set<std::pair<int, int>> pairs;
  std::size_t repeats = 0;
  for (std::size_t k = 0; k + 1 < cipher.size(); ++k) {
    repeats += !pairs.emplace(cipher[k], cipher[k + 1]).second;
  }
  const CliRun run =
      RunCli({"stats", "--symbols", "chars", "--report", "-"}, Transcribe(grid, true));
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Expected<cli::JsonValue> report = cli::ParseJson(run.out);
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->Member("places")->number, 340);
  EXPECT_EQ(report->Member("rows")->number, 20);
  EXPECT_EQ(report->Member("columns")->number, 17);
  EXPECT_EQ(report->Member("distances")->items.size(), 170u);
  const std::vector<cli::JsonValue>& walks = report->Member("walks")->items;
  EXPECT_EQ(walks.size(), 3u * 17u);
  bool found = false;
  for (std::size_t i = 0; i < walks.size(); ++i) {
    if (i > 0) {
      EXPECT_LE(walks[i].Member("repeated_pairs")->number,
                walks[i - 1].Member("repeated_pairs")->number);
    }
    if (walks[i].Member("transform")->string != "ndown:1,2") continue;
    found = true;
    EXPECT_EQ(walks[i].Member("repeated_pairs")->number, static_cast<double>(repeats));
  }
  EXPECT_TRUE(found);

  struct Refusal {
    std::vector<std::string> args;
    std::string input;
    std::string says;
  };
  const std::vector<Refusal> refusals = {
      {{"--symbols", "digits:2"}, "1234\n123\n", "line 2: 3 digits, not whole groups of 2"},
      {{"--symbols", "chars"}, "ab\n\xff\n", "line 2: not valid UTF-8"},
      {{"--symbols", "chars"}, " \n", "no symbol to read"},
      {{"--symbols", "letters"}, "ab\n", "'letters' is none of groups, chars, words"},
  };
  for (const Refusal& r : refusals) {
    std::vector<std::string> args = {"stats"};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const CliRun refused = RunCli(args, r.input);
    EXPECT_EQ(refused.exit_status, 2) << r.says;
    EXPECT_NE(refused.err.find(r.says), std::string::npos) << refused.err;
    EXPECT_TRUE(refused.out.empty()) << refused.out;
  }
}

// --each: every file its own cipher, read in the order given (a folder's
// files by name), one line each, the same as an attack of that file alone;
// a file that is no cipher has a line that says why, the others are read,
// and the status tells at the end.
TEST(CliFreeAttackTest, EachReadsEveryFileAsItsOwnCipherInOrder) {
  const TemporaryDirectory directory;
  const fs::path folder = directory / "ciphers";
  fs::create_directory(folder);
  std::vector<std::string> plains;
  for (int k = 0; k < 3; ++k) {
    plains.push_back(HeldOutLetters(10000 * static_cast<std::size_t>(k + 1), 408));
    WriteBytes(folder / ("c" + std::to_string(k) + ".txt"),
               Transcribe(Encipher(plains.back(), 54, static_cast<std::uint32_t>(k)), true));
  }
  WriteBytes(folder / "b-bad.txt", "ab\xff\n");
  const std::string alone = PathToUtf8(directory / "alone.txt");
  WriteBytes(directory / "alone.txt", Transcribe(Encipher(plains[0], 40, 7), true));
  const std::vector<std::string> common = {"attack", "--symbols", "chars", "--language",
                                           "en",     "--seed",    "5"};
  std::vector<std::string> args = common;
  args.insert(args.end(), {"--each", "--jobs", "3", alone, PathToUtf8(folder)});
  const CliRun run = RunCli(args);
  EXPECT_EQ(run.exit_status, 2) << run.err;
  EXPECT_NE(run.err.find("5 files: 4 likely right; 1 could not be attacked"), std::string::npos)
      << run.err;
  std::vector<std::string> lines;
  std::stringstream out(run.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line + "\n");
  const std::vector<std::string> order = {
      alone, PathToUtf8(folder / "b-bad.txt"), PathToUtf8(folder / "c0.txt"),
      PathToUtf8(folder / "c1.txt"), PathToUtf8(folder / "c2.txt")};
  ASSERT_EQ(lines.size(), order.size()) << run.out;
  for (std::size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    const Expected<cli::JsonValue> line = cli::ParseJson(lines[i]);
    ASSERT_TRUE(line) << line.error().message;
    EXPECT_EQ(line->Member("inputs")->items.at(0).string, order[i]);
    if (i == 1) {
      EXPECT_NE(line->Member("error")->string.find("line 1: not valid UTF-8 at byte offset 2"),
                std::string::npos)
          << lines[i];
      EXPECT_EQ(line->Member("status")->number, 2);
      continue;
    }
    std::vector<std::string> one = common;
    one.insert(one.end(), {"--report", "-", order[i]});
    EXPECT_EQ(WithoutSeconds(lines[i]), WithoutSeconds(Report(RunCli(one))));
  }
}

// Word dividers kept: white space between the cipher's words, or a symbol
// that stands for the space, reads as the space of letters+space and only
// there. A reading of letters alone gets its words back with --spaced.
TEST(CliFreeAttackTest, WordsStayApartWhereTheCipherDividesThemOrTheModelFindsThem) {
  const std::string words = HeldOutWords(30000, 420);
  std::string letters = words;
  std::erase(letters, ' ');
  const std::vector<int> cipher = Encipher(letters, 54, 21);
  // As written by hand: the words apart, a line ending between two of
  // them; or every symbol two digits, 99 between words, all in one line.
  std::string spaced;
  std::string digits;
  for (std::size_t i = 0, place = 0, line = 0; i < words.size(); ++i) {
    if (words[i] == ' ') {
      spaced += line >= 60 ? '\n' : ' ';
      if (line >= 60) line = 0;
      digits += "99";
      continue;
    }
    const int symbol = cipher[place++];
    spaced += CharSymbols().at(static_cast<std::size_t>(symbol));
    ++line;
    digits += (symbol < 10 ? "0" : "") + std::to_string(symbol);
  }
  spaced += '\n';
  digits += '\n';
  struct Case {
    std::vector<std::string> options;
    std::string text;
  };
  for (const Case& c : {Case{{"--symbols", "chars", "--divider", "space"}, spaced},
                        Case{{"--symbols", "digits:2", "--divider", "99"}, digits}}) {
    SCOPED_TRACE(c.options[1]);
    std::vector<std::string> args = {"attack", "-q", "--language", "en", "--seed", "2"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(args, c.text);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    std::string read = run.out;
    std::replace(read.begin(), read.end(), '\n', ' ');
    read.pop_back();
    ASSERT_EQ(read.size(), words.size()) << run.out;
    std::size_t right = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(read[i] == ' ', words[i] == ' ') << i;
      right += read[i] == words[i];
    }
    EXPECT_GE(right * 100, words.size() * 95) << read;
  }
  const std::string text = Transcribe(cipher, true);
  const CliRun plain_run = RunCli({"attack", "-q", "--symbols", "chars", "--language", "en"}, text);
  const CliRun spaced_run =
      RunCli({"attack", "-q", "--symbols", "chars", "--language", "en", "--spaced"}, text);
  ASSERT_EQ(plain_run.exit_status, 0) << plain_run.err;
  ASSERT_EQ(spaced_run.exit_status, 0) << spaced_run.err;
  std::string unspaced = spaced_run.out;
  std::erase(unspaced, ' ');
  EXPECT_EQ(unspaced, plain_run.out);
  EXPECT_GE(std::count(spaced_run.out.begin(), spaced_run.out.end(), ' '),
            std::count(words.begin(), words.end(), ' ') * 8 / 10)
      << spaced_run.out;
}

#if !defined(_WIN32)
// Ctrl+C in the middle of a search: nothing to OUT (left as it was), the
// best reading so far on standard error, status 130.
TEST(CliFreeAttackTest, CtrlCStopsTheSearchWithTheBestReadingOnStandardError) {
  const TemporaryDirectory directory;
  const std::string plain = HeldOutLetters(50000, 408);
  WriteBytes(directory / "cipher.txt", Transcribe(Encipher(plain, 54, 3), true));
  const fs::path out = directory / "out.txt";
  WriteBytes(out, "old\n");
  const fs::path err = directory / "err.txt";
  const std::string cli = PathToUtf8(CliPath());
  std::vector<std::string> args = {cli,
                                   "attack",
                                   "--symbols",
                                   "chars",
                                   "--language",
                                   "en",
                                   "--effort",
                                   "60s",
                                   "-o",
                                   PathToUtf8(out),
                                   PathToUtf8(directory / "cipher.txt")};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, cli.c_str(), &actions, &attributes, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // Well into its minute: the model read, the search under way.
  ::sleep(2);
  ::kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(ReadBytes(out), "old\n");
  const std::string said = ReadBytes(err);
  EXPECT_NE(said.find("stopped by Ctrl+C"), std::string::npos) << said;
  std::size_t lines = 0;
  const std::string read = Letters(said.substr(0, said.find("homofon-cli:")), lines);
  ASSERT_EQ(read.size(), plain.size()) << said;
  std::size_t right = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) right += read[i] == plain[i];
  EXPECT_GE(right * 100, plain.size() * 95) << said;
}
#endif

TEST(CliFreeAttackTest, BadInputAndOptionsAreRefusedWithTheirPlace) {
  const std::string long_token(300, 'x');
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  const std::vector<Case> cases = {
    {{"--plain", "letters"}, "123\n", "--plain is for --symbols chars, words or digits"},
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
    // The workbench's options: what they do not go with, and values that
    // mean nothing.
    {{"--crib-at", "3"}, "123\n", "--crib-at places the crib: it needs a --crib"},
    {{"--crib", "ab", "--crib-at", "0"}, "123\n", "--crib-at"},
    {{"--readings", "0"}, "123\n", "--readings"},
    {{"--readings", "21"}, "123\n", "--readings"},
    {{"--jobs", "2"}, "123\n", "--jobs is for --each"},
    {{"--each", "--mapping"}, "123\n", "--mapping is not for --each"},
    {{"--each", "--report", "-"}, "123\n", "--report is not for --each"},
    {{"--each", "--key-table"}, "123\n", "--key-table is not for --each"},
    {{"--report", "r.json", "-o", "r.json"}, "123\n", "--report and -o name the same file"},
    {{"--divider", "space"}, "123\n", "--divider is for --symbols chars, words or digits"},
    {{"--nulls", "2"}, "123\n", "--nulls is for --symbols chars, words or digits"},
    {{"--spaced"}, "123\n", "--spaced is for --symbols chars, words or digits"},
    {{"--separator", ","}, "123\n", "--separator is for --symbols words"},
    {{"--symbols", "chars", "--nulls", "17"}, "ab\n", "--nulls"},
    {{"--symbols", "chars", "--divider", "space", "--plain", "letters"},
     "ab\n",
     "--divider reads words with the space between them"},
    {{"--symbols", "chars", "--divider", "ab"}, "ab\n", "--divider: 'ab' is neither 'space'"},
    {{"--symbols", "words", "--divider", "a b"}, "ab\n", "--divider: 'a b' is neither 'space'"},
    {{"--symbols", "words", "--divider", "0"}, "1 2\n", "--divider: the text holds no symbol"},
    {{"--symbols", "chars", "--spaced", "--plain", "letters+space"},
     "ab\n",
     "--spaced is for a plaintext of letters alone"},
    {{"--symbols", "chars", "--spaced", "--divider", "space"},
     "ab\n",
     "--spaced is for a plaintext of letters alone"},
    {{"--symbols", "chars", "--separator", ","}, "ab\n", "--separator is for --symbols words"},
    {{"--symbols", "digits"}, "12\n", "--symbols"},
    {{"--symbols", "digits:"}, "12\n", "digits:N takes groups of N digits"},
    {{"--symbols", "digits:0"}, "12\n", "digits:N takes groups of N digits"},
    {{"--symbols", "digits:x"}, "12\n", "digits:N takes groups of N digits"},
    {{"--symbols", "digits:257"}, "12\n", "digits:N takes groups of N digits"},
    {{"--symbols", "digits:2"}, "12\n12 3a\n", "line 2: not a digit at byte offset 7"},
    {{"--symbols", "digits:2"}, "1234\n123\n", "line 2: 3 digits, not whole groups of 2"},
    {{"--symbols", "words", "--fix", "7=nul"}, "7 8\n", "or 'null' for a symbol"},
    {{"--symbols", "words", "--transform", "spiral"},
     "123\n",
     "--transform 'spiral' is no transform"},
    {{"--transform", "ndown:1,2"}, "123\n", "--transform is for ciphers of chars, words or digits"},
    {{"--symbols", "words", "--transform", "ndown:1,1"},
     "1 2 3\n\n4 5\n",
     "'ndown:1,1' does not fit the grid: it needs rows of one length, and line 3 holds 2 symbols, "
     "line 1 3"},
    {{"--symbols", "words", "--transform", "reverse:0-9"}, "1 2\n", "the text has 2 positions"},
    {{"--symbols", "digits:2", "--transform", "period:3"},
     "1234\n123\n",
     "line 2: 3 digits, not whole groups of 2"},
    {{"--symbols", "chars", "--divider", "space", "--transform", "period:2"},
     "ab\n",
     "not as --divider space"},
    {{"--symbols", "chars", "--spaced", "--transform", "period:2"}, "ab\n", "--spaced is not for"},
    {{"--symbols", "chars", "--find-transposition", "--transform", "period:2"},
     "ab\n",
     "--find-transposition finds the chain itself"},
    {{"--find-transposition"}, "123\n", "--find-transposition is for ciphers of chars"},
    {{"--start", "no-such-key"}, "7 8\n", "no-such-key"},
    {{"--fix-from", "no-such-key"}, "7 8\n", "no-such-key"},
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
