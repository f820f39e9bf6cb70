// SPDX-License-Identifier: GPL-3.0-or-later
// The attack on ciphers of free homophones, measured on ciphers made as the
// well-known hand-made ones are, from held-out text (which the letter
// models were not built from):
//
//   general_attack_bench [--mode strength] [--languages en,pl]
//                        [--cells 408/54,340/63,300/54,200/54] [--trials 20]
//                        [--threads 1] [--effort normal] [--ceiling yes]
//                        [--model FILE] [--text FILE]
//                        [--cipher-nulls 0] [--null-share 0.08] [--nulls 0]
//
// --languages takes the code of any language whose models the build made
// (every one by default); --model reads that one language's held-out text
// with the letter model in FILE (one that homofon-cli model build made, say)
// in place of the build's; --text makes the ciphers from the UTF-8 text in
// FILE in place of the held-out text (of a language the build has no model
// of, read with --model).
//
// A cipher of L letters and S symbols: L consecutive letters of the held-out
// text (spaces left out); each letter of the language gets S symbols in
// proportion to its frequency, at least one; each place draws one of its
// letter's symbols at random. One line per language and cell: the share of
// ciphers solved (95 % of the letters right or more), the median share
// right, the median seconds and processor seconds of one attack, the
// search's moves per second. With --ceiling yes, a comment line gives the
// moves per second of a plain loop that does only a move's scoring.
//
// With --cipher-nulls K, K of the S symbols are nulls, which stand for no
// letter, each place being one of them (drawn alike) with the chance
// --null-share; a null read as a null counts as right. --nulls N lets the
// attack read up to N symbols as nulls.
//
//   general_attack_bench --mode verdict [--trials 10]
//
// Whether the verdict can be trusted on these ciphers: cells from easy to
// hopeless, one line per attack, then a table of verdicts against the share
// read.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "attack/attack.h"
#include "attack/model/letter_model.h"
#include "attack/model/model_catalogue.h"
#include "core/platform/seeded_random.h"
#include "core/text/text.h"

namespace {

namespace attack = homofon::attack;
using Seeded = homofon::SeededRandom;

std::vector<std::string> Split(const std::string& list, char separator) {
  std::vector<std::string> items;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, separator);) items.push_back(item);
  return items;
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

attack::LetterModel LoadModel(const std::string& language, const std::string& model_file) {
  const std::string file =
      !model_file.empty()
          ? model_file
          : HOMOFON_BIN_DIR "/" + attack::ModelFileName(attack::ModelKind::kLetters, language);
  const auto model = attack::ParseLetterModel(ReadAll(file));
  if (!model) {
    std::cerr << file << ": the model is " << model.error().message << "\n";
    std::exit(1);
  }
  return *model;
}

// The held-out text of `language` as the model's letters, spaces and line
// ends left out.
std::vector<int> HeldOutLetters(const attack::LetterModel& model, const std::string& language,
                                const std::string& text_file) {
  const std::string file = !text_file.empty()
                               ? text_file
                               : HOMOFON_HELD_OUT_DIR "/held-out-letters-" + language + ".txt";
  const auto text = homofon::DecodeUtf8(ReadAll(file));
  if (!text || text->empty()) {
    std::cerr << file << ": no held-out text\n";
    std::exit(1);
  }
  std::vector<int> letters;
  for (const char32_t c : *text) {
    if (c == U' ' || c == U'\n') continue;
    const int letter = attack::LetterIndex(model, c);
    if (letter >= 0) letters.push_back(letter);
  }
  return letters;
}

// A cipher and the letters it hides.
struct Cipher {
  attack::Cipher text;
  std::vector<int> plain;  // by place: a letter, or kNull
};

// Nulls in a cipher: how many symbols, and the share of places.
struct Nulls {
  std::size_t symbols = 0;
  double share = 0.08;
};

// `length` letters from a place drawn in `letters`, under `symbols` symbols
// given out in proportion to the language's letter counts (largest
// remainders first), at least one a letter (so never fewer symbols than
// letters).
Cipher MakeCipher(const attack::LetterModel& model, const std::vector<int>& letters,
                  std::size_t length, std::size_t at_least, Seeded& seeded,
                  const Nulls& nulls = {}) {
  const std::size_t count = model.LetterCount();
  const std::size_t symbols = std::max(at_least - std::min(at_least, nulls.symbols), count);
  std::uint64_t total = 0;
  for (const std::uint64_t c : model.counts) total += c;
  std::vector<std::size_t> homophones(count, 1);
  std::vector<double> share(count);
  for (std::size_t l = 0; l < count; ++l) {
    share[l] = static_cast<double>(model.counts[l]) * static_cast<double>(symbols) /
               static_cast<double>(std::max<std::uint64_t>(total, 1));
  }
  for (std::size_t given = count; given < symbols; ++given) {
    std::size_t most = 0;
    for (std::size_t l = 1; l < count; ++l) {
      if (share[l] - static_cast<double>(homophones[l]) >
          share[most] - static_cast<double>(homophones[most])) {
        most = l;
      }
    }
    ++homophones[most];
  }
  std::vector<std::size_t> first(count);
  for (std::size_t l = 0, next = 0; l < count; ++l) {
    first[l] = next;
    next += homophones[l];
  }
  Cipher cipher;
  const std::size_t start = seeded.Below(static_cast<std::uint32_t>(letters.size() - length));
  std::vector<int> number(symbols + nulls.symbols, -1);
  std::vector<std::uint32_t> stretch;
  const auto null_steps = static_cast<std::uint32_t>(nulls.share * 1'000'000);
  for (std::size_t i = 0, taken = 0; i < length; ++i) {
    int letter = attack::kNull;
    std::size_t symbol = 0;
    if (nulls.symbols > 0 && seeded.Below(1'000'000) < null_steps) {
      symbol = symbols + seeded.Below(static_cast<std::uint32_t>(nulls.symbols));
    } else {
      letter = letters[start + taken++];
      symbol = first[letter] + seeded.Below(static_cast<std::uint32_t>(homophones[letter]));
    }
    if (number[symbol] < 0) {
      number[symbol] = static_cast<int>(cipher.text.symbols.size());
      cipher.text.symbols.push_back(std::to_string(symbol));
      cipher.text.counts.push_back(0);
    }
    ++cipher.text.counts[number[symbol]];
    stretch.push_back(static_cast<std::uint32_t>(number[symbol]));
    cipher.plain.push_back(letter);
  }
  cipher.text.stretches.push_back(std::move(stretch));
  cipher.text.total = length;
  return cipher;
}

double ShareRight(const Cipher& cipher, const std::vector<int>& letter_of_symbol) {
  std::size_t right = 0;
  const std::vector<std::uint32_t>& stretch = cipher.text.stretches[0];
  for (std::size_t i = 0; i < stretch.size(); ++i) {
    right += letter_of_symbol[stretch[i]] == cipher.plain[i];
  }
  return static_cast<double>(right) / static_cast<double>(stretch.size());
}

// What a move costs at the least: the five windows round every place of a
// symbol looked up, with none of the search's bookkeeping.
double PlainLoopMovesPerSecond(const Cipher& cipher, const attack::LetterModel& model) {
  const std::vector<std::uint32_t>& stretch = cipher.text.stretches[0];
  std::vector<std::vector<std::uint32_t>> places(cipher.text.symbols.size());
  for (std::uint32_t i = 0; i < stretch.size(); ++i) places[stretch[i]].push_back(i);
  std::vector<std::uint8_t> letters(cipher.plain.begin(), cipher.plain.end());
  const std::uint32_t count = static_cast<std::uint32_t>(model.LetterCount());
  Seeded seeded{1};
  constexpr int kMoves = 2'000'000;
  std::uint64_t sum = 0;
  const std::clock_t started = std::clock();
  for (int move = 0; move < kMoves; ++move) {
    const std::uint32_t symbol = seeded.Below(static_cast<std::uint32_t>(places.size()));
    for (const std::uint32_t place : places[symbol]) {
      const std::size_t from = place >= 4 ? place - 4 : 0;
      for (std::size_t start = from; start <= place && start + 5 <= letters.size(); ++start) {
        std::uint32_t index = 0;
        for (int k = 0; k < 5; ++k) index = index * count + letters[start + k];
        sum += model.costs[index];
      }
    }
  }
  const double seconds = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
  if (sum == 1) std::printf("#\n");  // keeps the loop from being optimised away
  return kMoves / seconds;
}

struct Settings {
  std::string mode = "strength";
  std::vector<std::string> languages = Split(HOMOFON_MODEL_LANGUAGES, ',');
  std::string model_file;
  std::string text_file;
  std::vector<std::pair<std::size_t, std::size_t>> cells{
      {408, 54}, {340, 63}, {300, 54}, {200, 54}};
  int trials = 20;
  bool ceiling = false;
  Nulls nulls;
  attack::SearchSettings options;
};

int Strength(const Settings& settings) {
  std::printf(
      "# language\tletters\tsymbols\tsolved\ttrials\tmedian_right\tmedian_seconds\t"
      "median_cpu_seconds\tmoves_per_second\n");
  for (const std::string& language : settings.languages) {
    const attack::LetterModel model = LoadModel(language, settings.model_file);
    const std::vector<int> letters = HeldOutLetters(model, language, settings.text_file);
    for (const auto& [length, symbols] : settings.cells) {
      std::vector<double> right;
      std::vector<double> seconds;
      std::vector<double> cpu_seconds;
      double moves = 0;
      double busy = 0;
      int solved = 0;
      for (int trial = 0; trial < settings.trials; ++trial) {
        Seeded seeded{length * 1000 + symbols * 100000 + static_cast<std::uint64_t>(trial)};
        const Cipher cipher = MakeCipher(model, letters, length, symbols, seeded, settings.nulls);
        if (settings.ceiling && trial == 0) {
          std::printf("# plain loop: %.0f moves per second\n",
                      PlainLoopMovesPerSecond(cipher, model));
        }
        attack::SearchSettings options = settings.options;
        options.seed = static_cast<std::uint64_t>(trial) + 1;
        const auto started = std::chrono::steady_clock::now();
        const std::clock_t cpu_started = std::clock();
        const auto outcome = attack::RunAttack(cipher.text, model, options);
        if (!outcome) {
          std::cerr << outcome.error().message << "\n";
          return 1;
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double cpu = static_cast<double>(std::clock() - cpu_started) / CLOCKS_PER_SEC;
        const double share = ShareRight(cipher, outcome->search.reading);
        right.push_back(share);
        seconds.push_back(took);
        cpu_seconds.push_back(cpu);
        solved += share >= 0.95;
        moves += static_cast<double>(outcome->search.moves);
        busy += cpu;
      }
      std::printf("%s\t%zu\t%zu\t%d\t%d\t%.3f\t%.3f\t%.3f\t%.0f\n", language.c_str(), length,
                  symbols, solved, settings.trials, Median(right), Median(seconds),
                  Median(cpu_seconds), busy > 0 ? moves / busy : 0.0);
      std::fflush(stdout);
    }
  }
  return 0;
}

int Verdict(Settings settings) {
  // From plenty of text to far too little for its symbols.
  const std::vector<std::pair<std::size_t, std::size_t>> cells{
      {1000, 54}, {408, 54}, {340, 63}, {300, 54}, {200, 54}, {150, 54}, {100, 54}, {60, 26}};
  std::printf("# language\tletters\tsymbols\tright\tverdict\treason\tratio\tagreement\n");
  std::map<std::string, std::array<int, 3>> table;
  for (const std::string& language : settings.languages) {
    const attack::LetterModel model = LoadModel(language, settings.model_file);
    const std::vector<int> letters = HeldOutLetters(model, language, settings.text_file);
    for (const auto& [length, symbols] : cells) {
      for (int trial = 0; trial < settings.trials; ++trial) {
        Seeded seeded{length * 7919 + symbols * 104729 + static_cast<std::uint64_t>(trial)};
        const Cipher cipher = MakeCipher(model, letters, length, symbols, seeded);
        attack::SearchSettings options = settings.options;
        options.seed = static_cast<std::uint64_t>(trial) + 1;
        const auto outcome = attack::RunAttack(cipher.text, model, options);
        if (!outcome) {
          std::cerr << outcome.error().message << "\n";
          return 1;
        }
        const double share = ShareRight(cipher, outcome->search.reading);
        const auto& evidence = outcome->evidence;
        std::printf("%s\t%zu\t%zu\t%.3f\t%s\t%d\t%.2f\t%.2f\n", language.c_str(), length, symbols,
                    share, attack::VerdictName(outcome->verdict.confidence),
                    static_cast<int>(outcome->verdict.reason),
                    evidence.bits_per_character / evidence.expected_bits_per_character,
                    evidence.agreement.value_or(-1));
        std::fflush(stdout);
        auto& row = table[attack::VerdictName(outcome->verdict.confidence)];
        ++row[share < 0.5 ? 0 : share < 0.9 ? 1 : 2];
      }
    }
  }
  std::printf(
      "\n| verdict | under 50 %% right | 50-90 %% | 90 %% or more |\n|---|---:|---:|---:|\n");
  for (const auto& [verdict, row] : table) {
    std::printf("| %s | %d | %d | %d |\n", verdict.c_str(), row[0], row[1], row[2]);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  settings.options.threads = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--mode") {
      settings.mode = value;
    } else if (flag == "--languages") {
      settings.languages = Split(value, ',');
    } else if (flag == "--cells") {
      settings.cells.clear();
      for (const std::string& cell : Split(value, ',')) {
        const std::vector<std::string> parts = Split(cell, '/');
        if (parts.size() != 2) {
          std::cerr << "--cells: LETTERS/SYMBOLS,...\n";
          return 2;
        }
        settings.cells.emplace_back(std::stoul(parts[0]), std::stoul(parts[1]));
      }
    } else if (flag == "--trials") {
      settings.trials = std::stoi(value);
    } else if (flag == "--threads") {
      settings.options.threads = static_cast<unsigned>(std::stoul(value));
    } else if (flag == "--effort") {
      const auto effort = attack::ParseEffort(value);
      if (!effort) {
        std::cerr << "--effort: quick, normal, thorough or a time\n";
        return 2;
      }
      settings.options.effort = *effort;
    } else if (flag == "--text") {
      settings.text_file = value;
    } else if (flag == "--model") {
      settings.model_file = value;
    } else if (flag == "--ceiling") {
      settings.ceiling = value == "yes";
    } else if (flag == "--cipher-nulls") {
      settings.nulls.symbols = std::stoul(value);
    } else if (flag == "--null-share") {
      settings.nulls.share = std::stod(value);
    } else if (flag == "--nulls") {
      settings.options.most_nulls = static_cast<unsigned>(std::stoul(value));
    } else {
      std::cerr << "unknown option " << flag << "\n";
      return 2;
    }
  }
  if (settings.mode == "strength") return Strength(settings);
  if (settings.mode == "verdict") return Verdict(settings);
  std::cerr << "unknown mode " << settings.mode << "\n";
  return 2;
}
