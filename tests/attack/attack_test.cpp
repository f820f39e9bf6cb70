// SPDX-License-Identifier: GPL-3.0-or-later
// The attack's pieces, and the attack itself on held-out text under a fresh
// key drawn as keygen draws one.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "attack/attack.h"
#include "attack/exact_homophones.h"
#include "attack/input/homofon_text_reader.h"
#include "attack/input/kept_sample.h"
#include "attack/model/exact_log.h"
#include "attack/model/model_catalogue.h"
#include "attack/model/model_file.h"
#include "core/cipher/decoder.h"
#include "core/cipher/encoder.h"
#include "core/key/key_material.h"
#include "core/platform/seeded_random.h"
#include "core/text/line_list.h"
#include "core/text/utf8_path.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temporary_directory.h"

namespace homofon::attack {
namespace {

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LanguageModel LoadModel(const std::string& language) {
  const Expected<LanguageModel> model =
      ParseModel(ReadAll(HOMOFON_BIN_DIR "/" + ModelFileName(ModelKind::kHomofonText, language)));
  if (!model) ADD_FAILURE() << language << " model: " << model.error().message;
  return model.value_or(LanguageModel{});
}

TEST(ExactLog2Test, AgreesWithTheLibraryLogarithm) {
  for (const double x :
       {1e-12, 3e-7, 0.001, 0.3, 0.5, 0.7071, 0.99999, 1.0, 1.5, 2.0, 1234.5, 6.02e23}) {
    EXPECT_NEAR(ExactLog2(x), std::log2(x), 1e-12 * std::max(1.0, std::fabs(std::log2(x)))) << x;
  }
}

TEST(LanguageModelTest, TheBuiltModelsReadBackAndADamagedOneIsRefused) {
  for (const std::string language : {"pl", "en"}) {
    const LanguageModel model = LoadModel(language);
    EXPECT_EQ(model.language.code, language);
    EXPECT_EQ(model.characters.size(), static_cast<std::size_t>(kSymbolRows));
    // Real text costs a few bits per character: more means a broken table.
    const double expected = ScoringModel(model, DefaultAlphabet()).ExpectedBitsPerCharacter();
    EXPECT_GT(expected, 1.5) << language;
    EXPECT_LT(expected, 5.0) << language;
    EXPECT_EQ(SerializeModel(model),
              ReadAll(HOMOFON_BIN_DIR "/" + ModelFileName(ModelKind::kHomofonText, language)));
  }
  const std::string bytes = SerializeModel(LoadModel("en"));
  const Expected<LanguageModel> cut = ParseModel(bytes.substr(0, bytes.size() - 1));
  ASSERT_FALSE(cut.has_value());
  EXPECT_NE(cut.error().message.find("checksum"), std::string::npos) << cut.error().message;
  std::string changed = bytes;
  changed[bytes.size() / 2] ^= 1;
  EXPECT_FALSE(ParseModel(changed).has_value());
  const Expected<LanguageModel> other = ParseModel("MZ\x90");
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error().message, "is not a model of Homofon's");
}

CipherReading ReadCipherText(const std::vector<std::string_view>& inputs) {
  HomofonTextReader reader;
  return ReadWhole(reader, inputs);
}

// The line breaks of the sample.
std::size_t LinesOf(const Cipher& cipher) {
  std::size_t lines = 0;
  for (const auto& stretch : cipher.stretches) {
    lines += static_cast<std::size_t>(std::count(stretch.begin(), stretch.end(), kLineBreak));
  }
  return lines;
}

TEST(ReadCipherTextTest, TextThatNoKeyCouldHaveMadeIsRefused) {
  std::string too_many;
  for (int i = 0; i < 283; ++i) too_many += std::to_string(100 + i);
  struct Case {
    std::string input;
    ReadFault fault;
    std::uint64_t line;
  };
  const std::vector<Case> cases = {
      {"123456\n12\xff", ReadFault::kInvalidUtf8, 2},
      {"123456\r\n1234\n", ReadFault::kMixedLengths, 2},
      {too_many + "\n", ReadFault::kTooManySymbols, 1},
      {"", ReadFault::kNoSymbol, 0},
      {"\n\n", ReadFault::kNoSymbol, 0},
      {"\xEF\xBB\xBF"
       "123456\n\n789",
       ReadFault::kNone, 0},
  };
  for (const Case& c : cases) {
    const CipherReading reading = ReadCipherText({c.input});
    EXPECT_EQ(reading.fault, c.fault) << c.input;
    if (c.fault != ReadFault::kNone && c.fault != ReadFault::kNoSymbol) {
      EXPECT_EQ(reading.line, c.line) << c.input;
    }
  }
  const CipherReading good = ReadCipherText({"123456\n\n789", "456"});
  ASSERT_EQ(good.fault, ReadFault::kNone);
  EXPECT_EQ(good.cipher.symbols.size(), 3u);
  EXPECT_EQ(good.cipher.counts[1], 2u);  // 456, in both inputs
  EXPECT_EQ(LinesOf(good.cipher), 4u);   // three lines, and the second input's
  EXPECT_EQ(ReadCipherText({"12\xff"}).byte_offset, 2u);
}

// The inputs fed in pieces of `size` bytes, as they come from a pipe.
CipherReading ReadInPieces(const std::vector<std::string>& inputs, std::size_t size,
                           std::size_t start_groups = kSampleSymbols) {
  HomofonTextReader reader(start_groups, kSampleLines);
  for (const std::string& input : inputs) {
    reader.BeginInput();
    bool sound = true;
    for (std::size_t at = 0; at < input.size() && sound; at += size) {
      sound = reader.Feed(std::string_view(input).substr(at, size));
    }
    if (!sound || !reader.EndInput()) break;
  }
  return reader.Finish();
}

TEST(ReadCipherTextTest, PiecesOfAnySizeReadAsTheWhole) {
  const std::vector<std::vector<std::string>> texts = {
      {"\xEF\xBB\xBF"
       "ąęł123ąęł\r\n\r\n456\u2028789ąęł\n"},
      {"123\r", "\n456\n\n\n\n123\n"},
      {"123456\n12\xff"},
      {"123\n\xe2\x82"},
      {"123\nąę\n"},
  };
  for (const auto& inputs : texts) {
    SCOPED_TRACE(inputs.front());
    const CipherReading whole = ReadInPieces(inputs, SIZE_MAX);
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
      const CipherReading pieces = ReadInPieces(inputs, size);
      EXPECT_EQ(pieces.fault, whole.fault) << size;
      EXPECT_EQ(pieces.line, whole.line) << size;
      EXPECT_EQ(pieces.byte_offset, whole.byte_offset) << size;
      EXPECT_EQ(pieces.cipher.symbols, whole.cipher.symbols) << size;
      EXPECT_EQ(pieces.cipher.counts, whole.cipher.counts) << size;
      EXPECT_EQ(pieces.cipher.stretches, whole.cipher.stretches) << size;
      EXPECT_EQ(pieces.cipher.total, whole.cipher.total) << size;
    }
  }
  const CipherReading first = ReadInPieces(texts[0], 1);
  ASSERT_EQ(first.fault, ReadFault::kNone);
  EXPECT_EQ(first.cipher.symbols.size(), 4u);  // ąęł 123 456 789
  EXPECT_EQ(first.cipher.total, 6u);
  EXPECT_EQ(ReadInPieces(texts[3], 1).fault, ReadFault::kInvalidUtf8);
}

// What the attack keeps of a long text does not grow with it: the start, and
// pieces round the first places of the codes that only the rest holds, which
// the reading must still place.
TEST(ReadCipherTextTest, TheSampleIsBoundedAndHoldsEveryCode) {
  const auto code_text = [](int code) { return std::to_string(100 + code); };
  // Codes 0 to 99 in the start; 100 to 281 only after it, each 50 times.
  std::string text;
  std::uint64_t groups = 0;
  // A start of 5,000 groups, as small as the search's, shows the rest of the
  // sample without a text of millions of groups.
  constexpr std::size_t kStart = 5000;
  for (int line = 0; groups < 3 * kStart; ++line) {
    for (int i = 0; i < 40; ++i, ++groups) text += code_text((line * 7 + i) % 100);
    text += "\n";
  }
  std::vector<std::uint64_t> expected(282, 0);
  for (int round = 0; round < 50; ++round) {
    for (int code = 100; code < 282; ++code) {
      text += code_text(code) + code_text(round % 100) + code_text((round + 1) % 100) + "\n";
      groups += 3;
    }
  }
  std::string repeated;
  for (int i = 0; i < 4; ++i) repeated += text;
  const CipherReading reading = ReadInPieces({repeated}, 4096, kStart);
  ASSERT_EQ(reading.fault, ReadFault::kNone);
  const Cipher& sample = reading.cipher;
  EXPECT_EQ(sample.symbols.size(), 282u);
  EXPECT_EQ(sample.total, 4 * groups);
  std::uint64_t counted = 0;
  for (const std::uint64_t count : sample.counts) counted += count;
  EXPECT_EQ(counted, 4 * groups);
  EXPECT_EQ(sample.counts.at(281), 200u);

  std::vector<std::size_t> in_sample(282, 0);
  std::size_t seen = 0;
  for (const auto& stretch : sample.stretches) {
    for (const std::uint32_t code : stretch) {
      if (code == kLineBreak) continue;
      ++in_sample.at(code);
      ++seen;
    }
  }
  EXPECT_EQ(seen, sample.Sampled());
  EXPECT_LE(sample.Sampled(), kStart + 182 * kPlacesKept * (2 * kContextSymbols + 1));
  for (std::size_t code = 100; code < 282; ++code) {
    EXPECT_GE(in_sample[code], 1u) << code;
    EXPECT_LE(in_sample[code], kPlacesKept) << code;
  }
  // The start is the text's first groups, in order.
  std::size_t at = 0;
  for (const std::uint32_t code : sample.stretches.at(0)) {
    if (code == kLineBreak) {
      if (at % 121 == 120) ++at;  // the line's end
      continue;
    }
    ASSERT_EQ(sample.symbols.at(code), repeated.substr(at, 3)) << at;
    at += 3;
  }
}

TEST(ReadCipherTextTest, RunsOfEmptyLinesDoNotGrowTheSample) {
  const std::string text = std::string(200000, '\n') + "123456\n" + std::string(200000, '\n');
  const CipherReading reading = ReadInPieces({text}, 65536);
  ASSERT_EQ(reading.fault, ReadFault::kNone);
  EXPECT_LE(LinesOf(reading.cipher), 4u);
  EXPECT_EQ(reading.cipher.total, 2u);
}

// The key the reading stands for reads every code as the reading does, and
// holds no code twice.
TEST(CodeTableOfTest, EachCodeInItsRow) {
  const CipherReading reading = ReadCipherText({"123456789123\n"});
  ASSERT_EQ(reading.fault, ReadFault::kNone);
  const CodeTable table = CodeTableOf(reading.cipher, {4, 4, 6});
  EXPECT_EQ(table[5][1], U"123");
  EXPECT_EQ(table[5][2], U"456");
  EXPECT_TRUE(table[5][3].empty());
  EXPECT_EQ(table[7][1], U"789");
  // A fourth code for one row is no key: it is left out.
  const CipherReading four = ReadCipherText({"111222333444\n"});
  const CodeTable full = CodeTableOf(four.cipher, {1, 1, 1, 1});
  EXPECT_EQ(full[2][3], U"333");
  for (int row = 1; row <= kSymbolRows; ++row) {
    for (int column = 1; column <= kCodeColumns; ++column) {
      EXPECT_NE(full[row][column], U"444");
    }
  }
}

TEST(ParseEffortTest, LevelsAndTimeBudgets) {
  EXPECT_EQ(ParseEffort("quick")->level, EffortLevel::kQuick);
  EXPECT_FALSE(ParseEffort("thorough")->budget);
  EXPECT_EQ(ParseEffort("30s")->budget, std::chrono::milliseconds(30'000));
  EXPECT_EQ(ParseEffort("2m")->budget, std::chrono::milliseconds(120'000));
  EXPECT_EQ(ParseEffort("500ms")->budget, std::chrono::milliseconds(500));
  for (const char* bad : {"", "fast", "0s", "10", "s", "-5s", "5 s", "99999999999s"}) {
    EXPECT_FALSE(ParseEffort(bad)) << bad;
  }
}

// `plain` under a key drawn as keygen draws one, from `seed`: the lines of
// codes, and the text as the attack reads them.
struct Enciphered {
  MemoryLineList lines;
  Cipher text;
};

Enciphered Encipher(const MemoryLineList& plain, std::uint64_t seed) {
  SeededRandom seeded(seed);
  const CodeTable codes =
      DrawCodeTable(U"0123456789", [&seeded](std::uint32_t bound) { return seeded.Below(bound); });
  Draw draw = Draw::Repeatable(1);
  Enciphered enciphered;
  EncodeLines(DefaultAlphabet(), codes, draw, plain, enciphered.lines);
  const std::string bytes = EncodeUtf8(enciphered.lines.ToText());
  CipherReading cipher = ReadCipherText({bytes});
  EXPECT_EQ(cipher.fault, ReadFault::kNone);
  enciphered.text = std::move(cipher.cipher);
  return enciphered;
}

// The attack's reading of the whole text: decoded with the key it found.
Text ReadingOf(const Enciphered& enciphered, const AttackOutcome& outcome) {
  MemoryLineList read;
  DecodeLines(DefaultAlphabet(), CodeTableOf(enciphered.text, outcome.search.reading),
              enciphered.lines, read);
  return read.ToText();
}

// About `characters` characters of the held-out text of `language` (which
// the model was not built from), in whole lines from line `first`.
MemoryLineList HeldOut(const std::string& language, std::size_t first, std::size_t characters) {
  const std::vector<Text> lines =
      MemoryLineList(
          DecodeUtf8(ReadAll(HOMOFON_HELD_OUT_DIR "/held-out-" + language + ".txt")).value())
          .Lines();
  EXPECT_GT(lines.size(), 1000u);
  MemoryLineList plain;
  std::size_t taken = 0;
  for (std::size_t i = first; taken < characters && i < lines.size(); ++i) {
    const Text line = lines[i].substr(0, characters - taken);
    if (line.empty()) continue;
    plain.Append(line);
    taken += line.size();
  }
  return plain;
}

// The share of the characters of `original` (line ends aside) that the
// reading has in their places.
double ShareRight(const MemoryLineList& original, const Enciphered& enciphered,
                  const AttackOutcome& outcome) {
  const Text expected = original.ToText();
  const Text reading = ReadingOf(enciphered, outcome);
  std::size_t right = 0;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == U'\n') continue;
    ++characters;
    right += i < reading.size() && expected[i] == reading[i];
  }
  return static_cast<double>(right) / static_cast<double>(characters);
}

// 1,500 characters of held-out Polish under a fresh key, read back at the
// normal effort.
TEST(AttackTest, ReadsHeldOutPolishUnderAFreshKey) {
  const MemoryLineList plain = HeldOut("pl", 500, 1500);
  SearchSettings options;
  options.seed = 7;
  options.threads = 2;
  const Enciphered enciphered = Encipher(plain, 20261215);
  const Expected<AttackOutcome> outcome =
      RunAttack(enciphered.text, LoadModel("pl"), DefaultAlphabet(), options);
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
  const Text reading = ReadingOf(enciphered, *outcome);
  ASSERT_EQ(reading.size(), plain.ToText().size());
  EXPECT_GE(ShareRight(plain, enciphered, *outcome), 0.95) << EncodeUtf8(reading);
  EXPECT_EQ(outcome->verdict.confidence, Confidence::kLikelyRight);
}

// A crib is looked for in the whole text, not only where the search reads.
TEST(AttackTest, ACribAfterTheSearchedGroupsIsFoundAndHeld) {
  MemoryLineList plain = HeldOut("pl", 2000, kSearchedGroups + 1000);
  // Its spaces and its a's, each from three codes at most, fit few places.
  const Text crib = U"Ala ma kota, a kot ma Alę.";
  plain.Append(crib);
  SearchSettings options;
  options.effort = *ParseEffort("quick");
  options.threads = 2;
  for (const char32_t c : crib) {
    for (int row = 1; row <= kSymbolRows; ++row) {
      if (DefaultAlphabet()[row] == TextView(&c, 1)) options.crib.push_back(row - 1);
    }
  }
  const Enciphered enciphered = Encipher(plain, 5);
  const Expected<AttackOutcome> outcome =
      RunAttack(enciphered.text, LoadModel("pl"), DefaultAlphabet(), options);
  ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
  EXPECT_TRUE(outcome->search.crib_placed);
  EXPECT_NE(ReadingOf(enciphered, *outcome).find(crib), Text::npos);
}

// What a system does to a search that asks too much of it (a thread it
// will not start, memory that runs out, in any thread) comes back as an
// error in words, the other threads stopped and joined; a thread left
// running or an exception let out would end the test program.
TEST(AttackTest, ThreadsThatCannotStartAndMemoryThatRunsOutAreErrors) {
  const Cipher text = Encipher(HeldOut("en", 100, 400), 11).text;
  const LanguageModel model = LoadModel("en");
  struct Case {
    const char* name;
    unsigned threads;
    int refused_thread;  // the start that fails, from 1; 0 for none
    int run_out_at_run;  // the run whose start runs out of memory; -1 for none
    std::string message;
  };
  const std::vector<Case> cases = {
      {"the second of three threads", 4, 2, -1, "would not start search thread 3 of 4 ("},
      {"the first thread", 2, 1, -1, "would not start search thread 2 of 2 ("},
      {"memory, one thread", 1, 0, 0, "not enough memory for the search"},
      {"memory, the last run of three threads", 3, 0, 3, "not enough memory for the search"},
  };
  for (const Case& c : cases) {
    SearchSettings options;
    options.effort = *ParseEffort("quick");
    options.threads = c.threads;
    int started = 0;
    options.seams.start_thread = [&](std::function<void()> job) {
      if (++started == c.refused_thread) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      return std::thread(std::move(job));
    };
    options.seams.run_started = [&](unsigned run) {
      if (static_cast<int>(run) == c.run_out_at_run) throw std::bad_alloc();
    };
    const Expected<AttackOutcome> outcome = RunAttack(text, model, DefaultAlphabet(), options);
    ASSERT_FALSE(outcome.has_value()) << c.name;
    EXPECT_EQ(outcome.error().kind, ErrorKind::kSystem) << c.name;
    EXPECT_NE(outcome.error().message.find(c.message), std::string::npos)
        << c.name << ": " << outcome.error().message;
  }
}

// The verdict against what was really read, on texts that mislead a
// verdict taken from the score alone: text that repeats itself scores like
// the language whatever it is read as, and real text with runs of spaces
// scores worse than prose though it is read whole.
TEST(AttackTest, TheVerdictAgreesWithWhatWasRead) {
  const auto repeated = [](const Text& piece, std::size_t times, std::size_t per_line) {
    MemoryLineList text;
    Text line;
    for (std::size_t i = 1; i <= times; ++i) {
      line += piece;
      if (i % per_line == 0 || i == times) {
        text.Append(line);
        line.clear();
      }
    }
    return text;
  };
  // Justified: every third space doubled, and spaces left at the ends of
  // lines.
  MemoryLineList spaced;
  for (const Text& line : HeldOut("pl", 3000, 2500).Lines()) {
    Text out;
    int spaces = 0;
    for (const char32_t c : line) {
      out += c;
      if (c == U' ' && ++spaces % 3 == 0) out += U' ';
    }
    spaced.Append(out + U"    ");
  }
  // Text that repeats itself is never "likely right", whatever it is read
  // as (`a` x 1000 may well be read as it is: a guess, from one letter);
  // prose read nearly whole is never "probably wrong" nor "too little text".
  struct Case {
    const char* name;
    MemoryLineList plain;
    std::string language;
    bool prose;
  };
  const std::vector<Case> cases = {
      {"a x 1000", repeated(U"a", 1000, 1000), "pl", false},
      {"a pangram x 30", repeated(U"The quick brown fox jumps over the lazy dog. ", 30, 1), "en",
       false},
      {"Polish under the English model", repeated(U"Ala ma kota. ", 100, 6), "en", false},
      {"Polish with runs of spaces", spaced, "pl", true},
  };
  for (const Case& c : cases) {
    SearchSettings options;
    options.threads = 2;
    const Enciphered enciphered = Encipher(c.plain, 3);
    const Expected<AttackOutcome> outcome =
        RunAttack(enciphered.text, LoadModel(c.language), DefaultAlphabet(), options);
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message;
    if (c.prose) {
      ASSERT_GE(ShareRight(c.plain, enciphered, *outcome), 0.9) << c.name;
      EXPECT_NE(outcome->verdict.confidence, Confidence::kProbablyWrong) << c.name;
      EXPECT_NE(outcome->verdict.confidence, Confidence::kTooLittleText) << c.name;
    } else {
      EXPECT_NE(outcome->verdict.confidence, Confidence::kLikelyRight) << c.name;
    }
  }
}

// The verdict's rules on evidence made up to stand at their edges: every
// sign must hold for "likely right"; runs that disagree are believed only
// where the score is near real text's, and tell of too little text on a
// text shorter than the attack needs.
TEST(JudgeTest, EachSignCanHoldBackLikelyRight) {
  struct Case {
    const char* name;
    const VerdictLimits& limits;
    std::size_t characters;
    std::size_t distinct;
    double ratio;
    double explained;
    std::optional<double> agreement;
    Confidence confidence;
    Reason reason;
  };
  const VerdictLimits& groups = kGroupVerdictLimits;
  const VerdictLimits& letters = kLetterVerdictLimits;
  const std::vector<Case> cases = {
      {"prose", groups, 1000, 900, 1.00, 0.95, 0.98, Confidence::kLikelyRight, Reason::kNone},
      {"one letter", groups, 1000, 5, 0.19, 1.00, 1.00, Confidence::kTooLittleText,
       Reason::kRepetitive},
      {"a line", groups, 100, 100, 0.90, 0.99, 0.20, Confidence::kTooLittleText, Reason::kShort},
      {"too good", groups, 1300, 300, 0.70, 0.99, 0.95, Confidence::kPartlyRight,
       Reason::kBetterThanText},
      {"names or spacing", groups, 2000, 1800, 1.28, 0.85, 0.99, Confidence::kPartlyRight,
       Reason::kUnlikeLanguage},
      {"little explained", groups, 2000, 1800, 1.05, 0.70, 0.99, Confidence::kPartlyRight,
       Reason::kUnlikeLanguage},
      {"digits read as letters", letters, 1200, 1000, 2.10, 0.55, 1.00,
       Confidence::kProbablyWrong, Reason::kUnlikeLanguage},
      {"runs nearly agree", groups, 700, 650, 1.00, 0.95, 0.70, Confidence::kPartlyRight,
       Reason::kRunsDisagree},
      {"runs nearly agree, short", groups, 300, 290, 1.00, 0.95, 0.70,
       Confidence::kTooLittleText, Reason::kShort},
      {"runs apart near text", groups, 700, 650, 0.75, 0.95, 0.30, Confidence::kPartlyRight,
       Reason::kRunsDisagree},
      {"runs apart, short", groups, 300, 290, 1.00, 0.95, 0.50, Confidence::kTooLittleText,
       Reason::kShort},
      {"runs apart", groups, 700, 650, 1.00, 0.95, 0.50, Confidence::kProbablyWrong,
       Reason::kRunsDisagree},
      {"another language", groups, 700, 650, 1.80, 0.65, 0.35, Confidence::kProbablyWrong,
       Reason::kRunsDisagree},
      {"letters, some runs agree", letters, 700, 650, 1.25, 0.80, 0.45, Confidence::kPartlyRight,
       Reason::kRunsDisagree},
      {"letters, runs apart", letters, 700, 650, 1.20, 0.80, 0.30, Confidence::kProbablyWrong,
       Reason::kRunsDisagree},
      {"one run near text", groups, 2000, 1800, 0.75, 0.95, std::nullopt,
       Confidence::kPartlyRight, Reason::kOneRun},
      {"one run", groups, 2000, 1800, 1.00, 0.95, std::nullopt, Confidence::kProbablyWrong,
       Reason::kOneRun},
  };
  for (const Case& c : cases) {
    ReadingEvidence evidence;
    evidence.characters = c.characters;
    evidence.characters_needed = 600;
    evidence.distinct_windows = c.distinct;
    evidence.expected_bits_per_character = 3;
    evidence.bits_per_character = 3 * c.ratio;
    evidence.explained = c.explained;
    evidence.agreement = c.agreement;
    const Verdict verdict = Judge(evidence, c.limits);
    EXPECT_EQ(verdict.confidence, c.confidence) << c.name;
    EXPECT_EQ(verdict.reason, c.reason) << c.name;
  }
}

// The model file: only a model of Homofon text, only a regular file, and no
// more of it than a model can be.
TEST(LoadLanguageModelTest, OnlyARegularFileOfAModelOfHomofonText) {
  const std::filesystem::path built =
      HOMOFON_BIN_DIR "/" + ModelFileName(ModelKind::kHomofonText, "en");
  const Expected<LanguageModel> own = LoadLanguageModel(built);
  ASSERT_TRUE(own.has_value()) << own.error().message;
  EXPECT_EQ(own->language.code, "en");

  testing::TemporaryDirectory directory;
  const std::filesystem::path letters =
      HOMOFON_BIN_DIR "/" + ModelFileName(ModelKind::kLetters, "en");
  const Expected<LanguageModel> other = LoadLanguageModel(letters);
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error().kind, ErrorKind::kSystem);
  EXPECT_NE(other.error().message.find("is a letter model, not a model of Homofon text"),
            std::string::npos)
      << other.error().message;

  for (const testing::HostileCase& hostile : testing::HostileCases()) {
    const std::filesystem::path file =
        directory / ("hostile-" + std::to_string(static_cast<int>(hostile.kind)));
    if (!testing::PlaceHostile(hostile.kind, file)) continue;
    const Expected<LanguageModel> refused = LoadLanguageModel(file);
    ASSERT_FALSE(refused.has_value()) << hostile.name;
    EXPECT_EQ(refused.error().kind, ErrorKind::kSystem) << hostile.name;
    EXPECT_NE(refused.error().message.find(PathToUtf8(file)), std::string::npos)
        << refused.error().message;
  }
  // One past the bound, all of it a valid model but for its length.
  const std::filesystem::path large = directory / "large.model";
  std::filesystem::copy_file(built, large);
  std::filesystem::resize_file(large, kMaxModelBytes + 1);
  const Expected<LanguageModel> too_large = LoadLanguageModel(large);
  ASSERT_FALSE(too_large.has_value());
  EXPECT_NE(too_large.error().message.find("larger than any model"), std::string::npos)
      << too_large.error().message;
}

}  // namespace
}  // namespace homofon::attack
