// SPDX-License-Identifier: GPL-3.0-or-later
// How much text the attack needs: for each language and plaintext length,
// trials on held-out text (which the models were not built from), each under
// a fresh key drawn as keygen draws one, from a seeded generator.
//
//   attack_bench [--languages pl,en] [--lengths 100,200,...] [--trials 10]
//                [--threads N] [--effort quick|normal|thorough] [--seed N]
//                [--ceiling yes]
//
// Prints one line per language and length: the median share of characters
// read right, how many trials read 90 % or more, the median seconds of one
// attack, the search's moves per second of processor time, and the median
// processor seconds of one attack (all threads together). bench/attack_strength
// turns the lines into the README's table and plot. With --ceiling yes, a
// comment line before each gives the moves per second of a plain loop that
// does only a move's scoring, for comparison with the search's.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "attack/attack.h"
#include "attack/scoring_model.h"
#include "core/cipher/encoder.h"
#include "core/key/key_material.h"
#include "core/platform/seeded_random.h"
#include "core/text/line_list.h"

namespace {

using homofon::Text;

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream in(list);
  for (std::string item; std::getline(in, item, ',');) items.push_back(item);
  return items;
}

std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a move costs at the least: the windows of four around every place of
// two codes scored twice (before and after), with none of the search's
// bookkeeping: no marks against scoring a window twice, no writes, no
// acceptance. Moves per second of one thread, on `text` read any way at all.
double PlainLoopMovesPerSecond(const homofon::attack::CipherText& text,
                               const homofon::attack::ScoringModel& model) {
  std::vector<std::uint8_t> symbols(3, homofon::attack::kLineEnd);
  std::vector<std::vector<std::uint32_t>> places(text.codes.size());
  for (const auto& input : text.inputs) {
    for (const auto& line : input) {
      for (const std::uint16_t code : line) {
        places[code].push_back(static_cast<std::uint32_t>(symbols.size()));
        symbols.push_back(static_cast<std::uint8_t>(code % homofon::kSymbolRows));
      }
      symbols.push_back(homofon::attack::kLineEnd);
    }
  }
  homofon::SeededRandom seeded(1);
  constexpr int kMoves = 2'000'000;
  std::uint64_t sum = 0;
  const std::clock_t started = std::clock();
  for (int move = 0; move < kMoves; ++move) {
    const std::uint32_t codes = static_cast<std::uint32_t>(places.size());
    for (int twice = 0; twice < 2; ++twice) {
      for (const std::uint32_t code : {seeded.Below(codes), seeded.Below(codes)}) {
        for (const std::uint32_t place : places[code]) {
          const std::size_t stop = std::min<std::size_t>(place + 3, symbols.size() - 1);
          for (std::size_t end = place; end <= stop; ++end) sum += model.CostAt(&symbols[end]);
        }
      }
    }
  }
  const double seconds = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
  if (sum == 1) std::printf("#\n");  // keeps the loop from being optimised away
  return kMoves / seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> languages{"pl", "en"};
  std::vector<int> lengths{100, 200, 300, 400, 600, 800, 1000, 1500, 2000};
  int trials = 10;
  bool ceiling = false;
  homofon::attack::AttackOptions options;
  options.threads = 2;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--languages") {
      languages = Split(value);
    } else if (flag == "--lengths") {
      lengths.clear();
      for (const std::string& item : Split(value)) lengths.push_back(std::stoi(item));
    } else if (flag == "--trials") {
      trials = std::stoi(value);
    } else if (flag == "--threads") {
      options.threads = static_cast<unsigned>(std::stoi(value));
    } else if (flag == "--effort") {
      options.effort = homofon::attack::ParseEffort(value).value();
    } else if (flag == "--ceiling") {
      ceiling = value == "yes";
    } else if (flag == "--seed") {
      options.seed = std::stoull(value);
    } else {
      std::cerr << "unknown option " << flag << "\n";
      return 2;
    }
  }

  const homofon::Alphabet alphabet = homofon::DefaultAlphabet();
  std::printf(
      "# language\tcharacters\tmedian_right\ttrials_90\ttrials\tmedian_seconds\t"
      "moves_per_second\tmedian_cpu_seconds\n");
  for (const std::string& language : languages) {
    const std::string model_bytes =
        ReadAll(HOMOFON_BIN_DIR "/" + homofon::attack::ModelFileName(language));
    const auto model = homofon::attack::ParseModel(model_bytes);
    if (!model) {
      std::cerr << language << ": " << model.error().message << "\n";
      return 1;
    }
    const Text held_out =
        homofon::DecodeUtf8(ReadAll(HOMOFON_HELD_OUT_DIR "/held-out-" + language + ".txt")).value();
    const std::vector<Text> lines = homofon::MemoryLineList(held_out).Lines();
    for (const int length : lengths) {
      std::optional<double> plain_loop;
      std::vector<double> right;
      std::vector<double> seconds;
      std::vector<double> cpu_seconds;
      double moves = 0;
      double busy = 0;
      int good = 0;
      for (int trial = 0; trial < trials; ++trial) {
        // Keys and places in the text that can be made again.
        homofon::SeededRandom seeded(static_cast<std::uint64_t>(length) * 1000 + trial);
        const homofon::CodeTable codes = homofon::DrawCodeTable(
            U"0123456789", [&](std::uint32_t bound) { return seeded.Below(bound); });
        // `length` characters of whole lines from a place drawn in the text.
        homofon::MemoryLineList plain;
        std::size_t line = seeded.Below(static_cast<std::uint32_t>(lines.size()));
        for (std::size_t taken = 0; taken < static_cast<std::size_t>(length);) {
          const Text& next = lines[line++ % lines.size()];
          const Text piece = next.substr(0, length - taken);
          if (piece.empty()) continue;
          plain.Append(piece);
          taken += piece.size();
        }
        homofon::Draw draw;
        homofon::MemoryLineList enciphered;
        homofon::EncodeLines(alphabet, codes, draw, plain, enciphered);
        const std::string cipher_bytes = homofon::EncodeUtf8(enciphered.ToText());

        const auto started = std::chrono::steady_clock::now();
        const std::clock_t cpu_started = std::clock();
        const homofon::attack::CipherReading cipher =
            homofon::attack::ReadCipherText({cipher_bytes});
        const homofon::attack::AttackOutcome outcome =
            homofon::attack::RunAttack(cipher.text, *model, alphabet, options);
        if (ceiling && trial == 0) {
          plain_loop =
              PlainLoopMovesPerSecond(cipher.text, homofon::attack::ScoringModel(*model, alphabet));
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double cpu = static_cast<double>(std::clock() - cpu_started) / CLOCKS_PER_SEC;
        const Text reading = homofon::DecodeUtf8(outcome.readings.at(0)).value();
        const Text original = plain.ToText();
        std::size_t same = 0;
        for (std::size_t i = 0; i < original.size() && i < reading.size(); ++i) {
          same += original[i] == reading[i] && original[i] != U'\n';
        }
        const double share = static_cast<double>(same) / length;
        right.push_back(share);
        seconds.push_back(took);
        cpu_seconds.push_back(cpu);
        good += share >= 0.9;
        moves += static_cast<double>(outcome.search.moves);
        busy += cpu;
        if (std::getenv("ATTACK_BENCH_SHOW")) {
          std::fprintf(stderr, "----\n%s----\n%s", homofon::EncodeUtf8(original).c_str(),
                       outcome.readings.at(0).c_str());
        }
        if (std::getenv("ATTACK_BENCH_VERBOSE")) {
          std::fprintf(stderr, "%s %d #%d: %.3f in %.2f s, %.3f vs %.3f bits\n", language.c_str(),
                       length, trial, share, took, outcome.bits_per_character,
                       outcome.expected_bits_per_character);
        }
      }
      if (plain_loop) {
        std::printf("# %s, %d characters: plain loop %.0f moves per second\n", language.c_str(),
                    length, *plain_loop);
      }
      std::printf("%s\t%d\t%.3f\t%d\t%d\t%.2f\t%.0f\t%.2f\n", language.c_str(), length,
                  Median(right), good, trials, Median(seconds), moves / busy, Median(cpu_seconds));
      std::fflush(stdout);
    }
  }
  return 0;
}
