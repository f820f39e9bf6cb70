// SPDX-License-Identifier: GPL-3.0-or-later
// The search for ciphers of free homophones: what a seed promises, what a
// held symbol promises, and that a reading found is the cipher's.
#include "attack/search.h"

#include "attack/attack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "attack/model/letter_model.h"
#include "attack/model/model_catalogue.h"
#include "attack/model/model_file.h"
#include "core/platform/seeded_random.h"
#include "core/text/text.h"

namespace homofon::attack {
namespace {

LetterModel EnglishLetters() {
  const auto model = LoadLetterModel(HOMOFON_BIN_DIR "/" + ModelFileName(ModelKind::kLetters, "en"),
                                     PlainForm::kLetters);
  if (!model) ADD_FAILURE() << model.error().message;
  return model.value_or(LetterModel{});
}

// The letters of a held-out passage, as many as `length`, from `at` (a
// share of the text) on.
std::vector<int> HeldOutLetters(const LetterModel& model, std::size_t length, double at = 1.0 / 3) {
  std::ifstream in(HOMOFON_HELD_OUT_DIR "/held-out-letters-en.txt", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const Text text = DecodeUtf8(bytes).value_or(Text{});
  std::vector<int> letters;
  const auto first = static_cast<std::size_t>(static_cast<double>(text.size()) * at);
  for (std::size_t i = first; i < text.size() && letters.size() < length; ++i) {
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

// As ciphers written by hand are made: `symbols` symbols shared among the
// letters in proportion to their counts (at least one each), each place one
// of its letter's drawn at random.
Cipher EncipherWith(const std::vector<int>& plain, std::size_t symbols, std::uint64_t seed) {
  std::vector<std::size_t> count(26, 0);
  for (const int letter : plain) ++count[static_cast<std::size_t>(letter)];
  std::vector<std::size_t> homophones(26, 0);
  std::size_t given = 0;
  for (std::size_t l = 0; l < 26; ++l) given += homophones[l] = count[l] > 0 ? 1 : 0;
  for (; given < symbols; ++given) {
    std::size_t most = 0;
    for (std::size_t l = 1; l < 26; ++l) {
      if (count[l] * homophones[most] > count[most] * homophones[l]) most = l;
    }
    ++homophones[most];
  }
  std::vector<std::size_t> first(26, 0);
  for (std::size_t l = 1; l < 26; ++l) first[l] = first[l - 1] + homophones[l - 1];
  SeededRandom random(seed);
  Cipher text;
  std::vector<int> number(symbols, -1);
  std::vector<std::uint32_t> stretch;
  for (const int letter : plain) {
    const auto l = static_cast<std::size_t>(letter);
    const std::size_t symbol = first[l] + random.Below(static_cast<std::uint32_t>(homophones[l]));
    if (number[symbol] < 0) {
      number[symbol] = static_cast<int>(text.symbols.size());
      text.symbols.push_back(std::to_string(symbol));
      text.counts.push_back(0);
    }
    ++text.counts[static_cast<std::size_t>(number[symbol])];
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

TEST(FreeSearchTest, ACribThatStandsTwiceReadsTheCipherAndSaysWhereItWent) {
  // Short texts rich in symbols, where a crib placed where it does not
  // stand sinks the reading: every place of eight letters fits a crib of
  // eight, and the search must find one of the two where this one stands.
  const LetterModel model = EnglishLetters();
  int tried = 0;
  for (const double at : {0.05, 0.2, 0.35, 0.5, 0.65, 0.8}) {
    const std::vector<int> plain = HeldOutLetters(model, 352, at);
    std::vector<int> crib;
    std::vector<std::size_t> places;
    for (std::size_t start = 0; start + 8 <= plain.size() && places.size() != 2; ++start) {
      crib.assign(plain.begin() + static_cast<std::ptrdiff_t>(start),
                  plain.begin() + static_cast<std::ptrdiff_t>(start + 8));
      places.clear();
      for (std::size_t p = 0; p + 8 <= plain.size(); ++p) {
        if (std::equal(crib.begin(), crib.end(), plain.begin() + static_cast<std::ptrdiff_t>(p))) {
          places.push_back(p);
        }
      }
    }
    if (places.size() != 2) continue;
    ++tried;
    SCOPED_TRACE("passage at " + std::to_string(at));
    const Cipher text = EncipherWith(plain, 54, 7);
    SearchSettings settings;
    settings.threads = 2;
    settings.crib = crib;
    const auto cribbed = Search(text, model, settings);
    ASSERT_TRUE(cribbed);
    EXPECT_GE(ShareRight(text, plain, cribbed->reading), 0.95);
    ASSERT_TRUE(cribbed->crib_at.has_value());
    EXPECT_TRUE(*cribbed->crib_at == places[0] || *cribbed->crib_at == places[1])
        << *cribbed->crib_at;
  }
  EXPECT_GE(tried, 3) << "too few passages hold a crib twice";
}

TEST(FreeSearchTest, AnInterruptEndsTheSearchWithTheBestSoFar) {
  const LetterModel model = EnglishLetters();
  const std::vector<int> plain = HeldOutLetters(model, 400);
  const Cipher text = Encipher(plain);
  // Interrupted before it begins: no run, the start it would have had.
  SearchInterrupt before;
  before.Interrupt();
  SearchSettings settings = Settings(3, 2);
  settings.interrupt = &before;
  const auto at_once = Search(text, model, settings);
  ASSERT_TRUE(at_once);
  EXPECT_TRUE(at_once->interrupted);
  EXPECT_EQ(at_once->runs, 0u);
  EXPECT_EQ(at_once->reading, UnsearchedReading(text, model, settings));
  // Interrupted as the third run begins, within a budget that would go on
  // for a minute: what the runs so far found, the first of them whole.
  SearchInterrupt during;
  settings = Settings(3, 1);
  settings.tuned.reset();
  settings.effort.budget = std::chrono::minutes(1);
  settings.interrupt = &during;
  settings.seams.run_started = [&during](unsigned run) {
    if (run == 2) during.Interrupt();
  };
  std::vector<std::vector<int>> better;
  settings.on_better = [&better](const std::vector<int>& reading) { better.push_back(reading); };
  const auto started = std::chrono::steady_clock::now();
  const auto stopped = Search(text, model, settings);
  ASSERT_TRUE(stopped);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_TRUE(stopped->interrupted);
  EXPECT_GE(stopped->runs, 2u);
  EXPECT_GE(ShareRight(text, plain, stopped->reading), 0.95);
  // Each reading handed on was better than the one before, the last the
  // one chosen (before the rest of the text is placed, which this one has
  // none of).
  ASSERT_FALSE(better.empty());
  EXPECT_EQ(better.back(), stopped->reading);
}

TEST(FreeSearchTest, OtherReadingsDifferInATenthAndKeepTheSeedRule) {
  const LetterModel model = EnglishLetters();
  // Short and rich in symbols: runs end in different readings.
  const std::vector<int> plain = HeldOutLetters(model, 150, 0.6);
  const Cipher text = EncipherWith(plain, 54, 3);
  SearchSettings settings = Settings(2, 1);
  settings.readings = 4;
  SearchSettings on_three = settings;
  on_three.threads = 3;
  const auto one = Search(text, model, settings);
  const auto three = Search(text, model, on_three);
  ASSERT_TRUE(one && three);
  EXPECT_EQ(one->alternatives, three->alternatives);
  ASSERT_FALSE(one->alternatives.empty());
  EXPECT_LE(one->alternatives.size(), 3u);
  std::vector<std::vector<int>> all{one->reading};
  all.insert(all.end(), one->alternatives.begin(), one->alternatives.end());
  for (std::size_t a = 0; a < all.size(); ++a) {
    for (std::size_t b = a + 1; b < all.size(); ++b) {
      std::size_t differ = 0;
      for (const std::uint32_t symbol : text.stretches[0])
        differ += all[a][symbol] != all[b][symbol];
      EXPECT_GE(differ * 10, text.stretches[0].size()) << a << " and " << b;
    }
  }
  // Asked for one, there are no others, and the reading is the same.
  settings.readings = 1;
  const auto alone = Search(text, model, settings);
  ASSERT_TRUE(alone);
  EXPECT_TRUE(alone->alternatives.empty());
  EXPECT_EQ(alone->reading, one->reading);
}

TEST(FreeSearchTest, AStartKeyIsGoneOnFrom) {
  const LetterModel model = EnglishLetters();
  const std::vector<int> plain = HeldOutLetters(model, 400);
  const Cipher text = Encipher(plain);
  // From the right key, a run reads the text at once, without the coarse
  // part that a start from nothing needs.
  std::vector<int> key(text.symbols.size(), -1);
  for (std::size_t i = 0; i < plain.size(); ++i) key[text.stretches[0][i]] = plain[i];
  SearchSettings settings = Settings(4, 1);
  settings.tuned = SearchEffort{2, 2, 20'000, 150, 50, 1};
  settings.start = key;
  const auto from_key = Search(text, model, settings);
  ASSERT_TRUE(from_key);
  EXPECT_EQ(ShareRight(text, plain, from_key->reading), 1.0);
  settings.start.clear();
  const auto from_nothing = Search(text, model, settings);
  ASSERT_TRUE(from_nothing);
  EXPECT_LT(ShareRight(text, plain, from_nothing->reading), 0.9)
      << "so few moves read the text without a key";
}

// `text` with `nulls` more symbols, each standing at a place with the
// chance `share` instead of a letter; the plaintext, by place, kNull there.
Cipher WithNulls(const Cipher& text, const std::vector<int>& plain, std::size_t nulls,
                 std::vector<int>& read) {
  Cipher with = text;
  with.stretches.assign(1, {});
  with.total = 0;
  read.clear();
  SeededRandom random(17);
  for (std::size_t n = 0; n < nulls; ++n) {
    with.symbols.push_back("null" + std::to_string(n));
    with.counts.push_back(0);
  }
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (random.Below(100) < 8) {
      const auto null = static_cast<std::uint32_t>(text.symbols.size() + random.Below(3));
      with.stretches[0].push_back(null);
      ++with.counts[null];
      read.push_back(kNull);
    }
    with.stretches[0].push_back(text.stretches[0][i]);
    read.push_back(plain[i]);
  }
  with.total = with.stretches[0].size();
  return with;
}

TEST(NullsTest, NullsAreFoundAndLeftOutAtAPriceThatKeepsLettersLetters) {
  const LetterModel model = EnglishLetters();
  const std::vector<int> plain = HeldOutLetters(model, 380, 0.4);
  const Cipher text = EncipherWith(plain, 51, 5);
  std::vector<int> read;
  const Cipher nulled = WithNulls(text, plain, 3, read);
  const auto share = [&](const std::vector<int>& reading) {
    std::size_t right = 0;
    for (std::size_t i = 0; i < read.size(); ++i)
      right += reading[nulled.stretches[0][i]] == read[i];
    return static_cast<double>(right) / static_cast<double>(read.size());
  };
  const auto nulls_of = [](const std::vector<int>& reading) {
    std::vector<std::size_t> nulls;
    for (std::size_t s = 0; s < reading.size(); ++s) {
      if (reading[s] == kNull) nulls.push_back(s);
    }
    return nulls;
  };
  SearchSettings settings;
  settings.threads = 2;
  settings.most_nulls = 3;
  const auto found = RunAttack(nulled, model, settings);
  ASSERT_TRUE(found);
  EXPECT_EQ(nulls_of(found->search.reading),
            (std::vector<std::size_t>{text.symbols.size(), text.symbols.size() + 1,
                                      text.symbols.size() + 2}));
  EXPECT_GE(share(found->search.reading), 0.95);
  // The same text with one null held and none to find: the others are read
  // as letters, and the one held is no letter.
  settings.most_nulls = 0;
  settings.nulls = {static_cast<std::uint32_t>(text.symbols.size())};
  const auto held = RunAttack(nulled, model, settings);
  ASSERT_TRUE(held);
  EXPECT_EQ(nulls_of(held->search.reading), std::vector<std::size_t>{text.symbols.size()});
  // A text without nulls keeps every symbol a letter.
  settings.nulls.clear();
  settings.most_nulls = 3;
  const auto none = RunAttack(text, model, settings);
  ASSERT_TRUE(none);
  EXPECT_TRUE(nulls_of(none->search.reading).empty());
  EXPECT_GE(ShareRight(text, plain, none->search.reading), 0.95);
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
