// SPDX-License-Identifier: GPL-3.0-or-later
// The search for ciphers of free homophones: what a seed promises, what a
// held symbol promises, and that a reading found is the cipher's.
#include "attack/search.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "attack/model/letter_model.h"
#include "attack/model/model_file.h"
#include "core/platform/seeded_random.h"
#include "core/text/text.h"

namespace homofon::attack {
namespace {

LetterModel EnglishLetters() {
  const auto model =
      LoadLetterModel(HOMOFON_BIN_DIR "/" + LetterModelFileName("en", PlainForm::kLetters), "en",
                      PlainForm::kLetters);
  if (!model) ADD_FAILURE() << model.error().message;
  return model.value_or(LetterModel{});
}

// The letters of a held-out passage, as many as `length`.
std::vector<int> HeldOutLetters(const LetterModel& model, std::size_t length) {
  std::ifstream in(HOMOFON_HELD_OUT_DIR "/held-out-letters-en.txt", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const Text text = DecodeUtf8(bytes).value_or(Text{});
  std::vector<int> letters;
  for (std::size_t i = text.size() / 3; i < text.size() && letters.size() < length; ++i) {
    const int letter = LetterIndex(model, text[i]);
    if (letter >= 0) letters.push_back(letter);
  }
  EXPECT_EQ(letters.size(), length) << "held-out text too short";
  return letters;
}

// Each letter a few symbols (three for the common, one for the rest), each
// place one of them drawn at random, from a fixed seed.
Cipher Encipher(const std::vector<int>& plain) {
  Cipher text;
  SeededRandom random(99);
  std::vector<int> number(26 * 3, -1);
  std::vector<std::uint32_t> stretch;
  for (const int letter : plain) {
    const bool common = letter == 'E' - 'A' || letter == 'T' - 'A' || letter == 'A' - 'A' ||
                        letter == 'O' - 'A' || letter == 'I' - 'A' || letter == 'N' - 'A';
    const int symbol = letter * 3 + static_cast<int>(common ? random.Below(3) : 0);
    if (number[symbol] < 0) {
      number[symbol] = static_cast<int>(text.symbols.size());
      text.symbols.push_back(std::to_string(symbol));
      text.counts.push_back(0);
    }
    ++text.counts[number[symbol]];
    stretch.push_back(static_cast<std::uint32_t>(number[symbol]));
  }
  text.total = stretch.size();
  text.stretches.push_back(std::move(stretch));
  return text;
}

double ShareRight(const Cipher& text, const std::vector<int>& plain,
                  const std::vector<int>& reading) {
  std::size_t right = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    right += reading[text.stretches[0][i]] == plain[i];
  }
  return static_cast<double>(right) / static_cast<double>(plain.size());
}

SearchSettings Settings(std::uint64_t seed, unsigned threads) {
  SearchSettings settings;
  settings.seed = seed;
  settings.threads = threads;
  settings.tuned = SearchEffort{16, 2, 100'000, 150, 50, 1};
  return settings;
}

TEST(FreeSearchTest, ASeedReadsTheSameWhateverTheThreadsAndReadsTheCipher) {
  const LetterModel model = EnglishLetters();
  const std::vector<int> plain = HeldOutLetters(model, 400);
  const Cipher text = Encipher(plain);

  const auto one = Search(text, model, Settings(7, 1));
  const auto three = Search(text, model, Settings(7, 3));
  ASSERT_TRUE(one && three);
  EXPECT_EQ(one->reading, three->reading);
  EXPECT_EQ(one->runs, three->runs);
  EXPECT_EQ(one->moves, three->moves);
  EXPECT_GE(ShareRight(text, plain, one->reading), 0.95);
  // Runs stop as soon as two agree, well before all sixteen.
  EXPECT_LT(one->runs, 16u);
  ASSERT_TRUE(one->agreement.has_value());
  EXPECT_GE(*one->agreement, 0.95);
}

TEST(FreeSearchTest, ReplicaExchangeKeepsTheSeedRule) {
  const LetterModel model = EnglishLetters();
  const std::vector<int> plain = HeldOutLetters(model, 200);
  const Cipher text = Encipher(plain);
  SearchSettings one = Settings(3, 1);
  one.tuned = SearchEffort{4, 2, 400'000, 150, 50, 6};
  SearchSettings two = one;
  two.threads = 2;
  const auto by_one = Search(text, model, one);
  const auto by_two = Search(text, model, two);
  ASSERT_TRUE(by_one && by_two);
  EXPECT_EQ(by_one->reading, by_two->reading);
  EXPECT_EQ(by_one->moves, by_two->moves);
}

TEST(FreeSearchTest, AHeldSymbolKeepsItsLetterEvenAgainstTheText) {
  const LetterModel model = EnglishLetters();
  const std::vector<int> plain = HeldOutLetters(model, 400);
  const Cipher text = Encipher(plain);
  // The most frequent symbol held on Q, which no English text would give it.
  std::uint32_t most = 0;
  for (std::uint32_t s = 0; s < text.counts.size(); ++s) {
    if (text.counts[s] > text.counts[most]) most = s;
  }
  SearchSettings settings = Settings(5, 2);
  settings.fixed = {{most, 'Q' - 'A'}};
  const auto held = Search(text, model, settings);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->reading[most], 'Q' - 'A');
}

TEST(FreeSearchTest, AFailingThreadEndsTheSearchAsAnError) {
  const LetterModel model = EnglishLetters();
  const Cipher text = Encipher(HeldOutLetters(model, 300));
  SearchSettings settings = Settings(1, 4);
  settings.seams.start_thread = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  const auto refused = Search(text, model, settings);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::kSystem);
  EXPECT_NE(refused.error().message.find("thread"), std::string::npos);

  settings = Settings(1, 1);
  settings.seams.run_started = [](unsigned run) {
    if (run == 1) throw std::bad_alloc();
  };
  const auto out_of_memory = Search(text, model, settings);
  ASSERT_FALSE(out_of_memory);
  EXPECT_NE(out_of_memory.error().message.find("memory"), std::string::npos);
}

}  // namespace
}  // namespace homofon::attack
