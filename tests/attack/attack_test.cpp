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
#include "core/cipher/encoder.h"
#include "core/key/key_material.h"
#include "core/platform/seeded_random.h"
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
    const double expected = ScoringModel(model, DefaultAlphabet()).ExpectedBitsPerCharacter();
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
  SeededRandom seeded(20261215);
  const CodeTable codes =
      DrawCodeTable(U"0123456789", [&seeded](std::uint32_t bound) { return seeded.Below(bound); });
  const Alphabet alphabet = DefaultAlphabet();
  Draw draw;
  MemoryLineList enciphered;
  EncodeLines(alphabet, codes, draw, plain, enciphered);
  const CipherReading cipher = ReadCipherText({EncodeUtf8(enciphered.ToText())});
  ASSERT_EQ(cipher.fault, CipherFault::kNone);

  AttackOptions options;
  options.seed = 7;
  options.threads = 2;
  const AttackOutcome outcome = RunAttack(cipher.text, LoadModel("pl"), alphabet, options);
  const Text reading = DecodeUtf8(outcome.readings.at(0)).value();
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
