// SPDX-License-Identifier: GPL-3.0-or-later
// The attack's pieces, and the attack itself on held-out text under a fresh
// key drawn as keygen draws one.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "attack/attack.h"
#include "attack/exact_log.h"
#include "cli/key_material.h"
#include "core/cipher/decoder.h"
#include "core/cipher/encoder.h"
#include "core/text/line_list.h"

namespace homofon::attack {
namespace {

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

LanguageModel LoadModel(const std::string& language) {
  const Expected<LanguageModel> model =
      ParseModel(ReadAll(HOMOFON_BIN_DIR "/" + ModelFileName(language)));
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
    EXPECT_EQ(model.language, language);
    EXPECT_EQ(model.characters.size(), static_cast<std::size_t>(kSymbolRows));
    // Real text costs a few bits per character: more means a broken table.
    const double expected = ScoringModel(model, cli::DefaultAlphabet()).ExpectedBitsPerCharacter();
    EXPECT_GT(expected, 1.5) << language;
    EXPECT_LT(expected, 5.0) << language;
    EXPECT_EQ(SerializeModel(model), ReadAll(HOMOFON_BIN_DIR "/" + ModelFileName(language)));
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
  EXPECT_EQ(other.error().message, "not a language model of this program");
}

TEST(ReadCipherTextTest, TextThatNoKeyCouldHaveMadeIsRefused) {
  std::string too_many;
  for (int i = 0; i < 283; ++i) too_many += std::to_string(100 + i);
  struct Case {
    std::string input;
    CipherFault fault;
    std::uint64_t line;
  };
  const std::vector<Case> cases = {
      {"123456\n12\xff", CipherFault::kInvalidUtf8, 2},
      {"123456\r\n1234\n", CipherFault::kMixedLengths, 2},
      {too_many + "\n", CipherFault::kTooManyCodes, 1},
      {"", CipherFault::kNoGroup, 0},
      {"\n\n", CipherFault::kNoGroup, 0},
      {"\xEF\xBB\xBF"
       "123456\n\n789",
       CipherFault::kNone, 0},
  };
  for (const Case& c : cases) {
    const CipherReading reading = ReadCipherText({c.input});
    EXPECT_EQ(reading.fault, c.fault) << c.input;
    if (c.fault != CipherFault::kNone && c.fault != CipherFault::kNoGroup) {
      EXPECT_EQ(reading.line, c.line) << c.input;
    }
  }
  const CipherReading good = ReadCipherText({"123456\n\n789", "456"});
  ASSERT_EQ(good.fault, CipherFault::kNone);
  EXPECT_EQ(good.text.codes.size(), 3u);
  EXPECT_EQ(good.text.counts[1], 2u);  // 456, in both inputs
  EXPECT_EQ(good.text.inputs.at(0).size(), 3u);
  EXPECT_EQ(ReadCipherText({"12\xff"}).byte_offset, 2u);
}

// The inputs fed in pieces of `size` bytes, as they come from a pipe.
CipherReading ReadInPieces(const std::vector<std::string>& inputs, std::size_t size) {
  CipherTextReader reader;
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
      EXPECT_EQ(pieces.text.codes, whole.text.codes) << size;
      EXPECT_EQ(pieces.text.counts, whole.text.counts) << size;
      EXPECT_EQ(pieces.text.inputs, whole.text.inputs) << size;
      EXPECT_EQ(pieces.text.total_groups, whole.text.total_groups) << size;
    }
  }
  const CipherReading first = ReadInPieces(texts[0], 1);
  ASSERT_EQ(first.fault, CipherFault::kNone);
  EXPECT_EQ(first.text.codes.size(), 4u);  // ąęł 123 456 789
  EXPECT_EQ(first.text.total_groups, 6u);
  EXPECT_EQ(ReadInPieces(texts[3], 1).fault, CipherFault::kInvalidUtf8);
}

// What the attack keeps of a long text does not grow with it: the start, and
// pieces round the first places of the codes that only the rest holds, which
// the reading must still place.
TEST(ReadCipherTextTest, TheSampleIsBoundedAndHoldsEveryCode) {
  const auto code_text = [](int code) { return std::to_string(100 + code); };
  // Codes 0 to 99 in the start; 100 to 281 only after it, each 50 times.
  std::string text;
  std::uint64_t groups = 0;
  for (int line = 0; groups < 3 * kSampleGroups; ++line) {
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
  const CipherReading reading = ReadInPieces({repeated}, 4096);
  ASSERT_EQ(reading.fault, CipherFault::kNone);
  const CipherText& sample = reading.text;
  EXPECT_EQ(sample.codes.size(), 282u);
  EXPECT_EQ(sample.total_groups, 4 * groups);
  std::uint64_t counted = 0;
  for (const std::uint64_t count : sample.counts) counted += count;
  EXPECT_EQ(counted, 4 * groups);
  EXPECT_EQ(sample.counts.at(281), 200u);

  std::vector<std::size_t> in_sample(282, 0);
  std::size_t seen = 0;
  for (const auto& input : sample.inputs) {
    for (const CipherText::Line& line : input) {
      for (const std::uint16_t code : line) {
        ++in_sample.at(code);
        ++seen;
      }
    }
  }
  EXPECT_EQ(seen, sample.Groups());
  EXPECT_LE(sample.Groups(), kSampleGroups + 182 * kPlacesKept * (2 * kContextGroups + 1));
  for (std::size_t code = 100; code < 282; ++code) {
    EXPECT_GE(in_sample[code], 1u) << code;
    EXPECT_LE(in_sample[code], kPlacesKept) << code;
  }
  // The start is the text's first groups, in order.
  std::size_t at = 0;
  for (const CipherText::Line& line : sample.inputs.at(0)) {
    for (const std::uint16_t code : line) {
      ASSERT_EQ(sample.codes.at(code), DecodeUtf8(repeated.substr(at, 3)).value()) << at;
      at += 3;
    }
    if (at % 121 == 120) ++at;  // the line's end
  }
}

TEST(ReadCipherTextTest, RunsOfEmptyLinesDoNotGrowTheSample) {
  const std::string text = std::string(200000, '\n') + "123456\n" + std::string(200000, '\n');
  const CipherReading reading = ReadInPieces({text}, 65536);
  ASSERT_EQ(reading.fault, CipherFault::kNone);
  std::size_t lines = 0;
  for (const auto& input : reading.text.inputs) lines += input.size();
  EXPECT_LE(lines, 4u);
  EXPECT_EQ(reading.text.total_groups, 2u);
}

// The key the reading stands for reads every code as the reading does, and
// holds no code twice.
TEST(CodeTableOfTest, EachCodeInItsRow) {
  const CipherReading reading = ReadCipherText({"123456789123\n"});
  ASSERT_EQ(reading.fault, CipherFault::kNone);
  const CodeTable table = CodeTableOf(reading.text, {5, 5, 7});
  EXPECT_EQ(table[5][1], U"123");
  EXPECT_EQ(table[5][2], U"456");
  EXPECT_TRUE(table[5][3].empty());
  EXPECT_EQ(table[7][1], U"789");
  // A fourth code for one row is no key: it is left out.
  const CipherReading four = ReadCipherText({"111222333444\n"});
  const CodeTable full = CodeTableOf(four.text, {2, 2, 2, 2});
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

// 1,500 characters of Polish that the model was not built from, under a key
// drawn as keygen draws one (from a fixed seed), read back at the normal
// effort.
TEST(AttackTest, ReadsHeldOutPolishUnderAFreshKey) {
  const std::vector<Text> lines =
      MemoryLineList(DecodeUtf8(ReadAll(HOMOFON_HELD_OUT_DIR "/held-out-pl.txt")).value()).Lines();
  ASSERT_GT(lines.size(), 1000u);
  MemoryLineList plain;
  std::size_t characters = 0;
  for (std::size_t i = 500; characters < 1500; ++i) {
    const Text line = lines.at(i).substr(0, 1500 - characters);
    if (line.empty()) continue;
    plain.Append(line);
    characters += line.size();
  }
  std::uint64_t state = 20261215;
  const CodeTable codes = cli::DrawCodeTable(U"0123456789", [&](std::uint32_t bound) {
    state = state * 6364136223846793005 + 1442695040888963407;
    return static_cast<std::uint32_t>(((state >> 32) * bound) >> 32);
  });
  const Alphabet alphabet = cli::DefaultAlphabet();
  Draw draw;
  MemoryLineList enciphered;
  EncodeLines(alphabet, codes, draw, plain, enciphered);
  const CipherReading cipher = ReadCipherText({EncodeUtf8(enciphered.ToText())});
  ASSERT_EQ(cipher.fault, CipherFault::kNone);

  AttackOptions options;
  options.seed = 7;
  options.threads = 2;
  const AttackOutcome outcome = RunAttack(cipher.text, LoadModel("pl"), alphabet, options);
  MemoryLineList read;
  DecodeLines(alphabet, outcome.code_table, enciphered, read);
  const Text reading = read.ToText();
  const Text original = plain.ToText();
  ASSERT_EQ(reading.size(), original.size());
  std::size_t right = 0;
  for (std::size_t i = 0; i < original.size(); ++i) {
    right += original[i] == reading[i] && original[i] != U'\n';
  }
  EXPECT_GE(right, 1500 * 95 / 100) << EncodeUtf8(reading);
  EXPECT_EQ(outcome.confidence, Confidence::kLikelyRight);
}

}  // namespace
}  // namespace homofon::attack
