// SPDX-License-Identifier: GPL-3.0-or-later
// The attack measured, on text under a fresh key drawn as keygen draws one,
// from a seeded generator. Three modes:
//
//   attack_bench [--mode strength] [--languages pl,en] [--lengths 100,200,...]
//                [--trials 10] [--threads N] [--effort quick|normal|thorough]
//                [--seed N] [--ceiling yes]
//
// How much text the attack needs: for each language and plaintext length,
// trials on held-out text (which the models were not built from). Prints one
// line per language and length: the median share of characters read right,
// how many trials read 90 % or more, the median seconds of one attack, the
// search's moves per second of processor time, and the median processor
// seconds of one attack (all threads together). bench/attack_strength turns
// the lines into the README's table and plot. With --ceiling yes, a comment
// line before each gives the moves per second of a plain loop that does only
// a move's scoring, for comparison with the search's.
//
//   attack_bench --mode verdict [--trials 2] [--threads N] [--effort ...]
//
// Whether the verdict can be trusted: prose of both languages in several
// lengths and layouts (runs of spaces, trailing spaces), lists of names,
// text that repeats itself, text of the other language and text too short.
// One line per attack (the share really read, the verdict, the evidence),
// then a table of verdicts against the share read.
//
//   attack_bench --mode time [--threads N] [--effort ...]
//
// Seconds for 15 KB of prose against 15 KB of one repeated code and of one
// code per line, and where a crib placed after the first 5,000 groups is
// found.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "attack/attack.h"
#include "attack/input/homofon_text_reader.h"
#include "attack/model/model_catalogue.h"
#include "attack/model/scoring_model.h"
#include "core/cipher/decoder.h"
#include "core/cipher/encoder.h"
#include "core/key/key_material.h"
#include "core/platform/seeded_random.h"
#include "core/text/line_list.h"

namespace {

using homofon::Text;
namespace attack = homofon::attack;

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

// Keys and places in the text that can be made again.
using Seeded = homofon::SeededRandom;

// What a move costs at the least: the windows of four around every place of
// two codes scored twice (before and after), with none of the search's
// bookkeeping: no marks against scoring a window twice, no writes, no
// acceptance. Moves per second of one thread, on `text` read any way at all.
double PlainLoopMovesPerSecond(const attack::Cipher& text, const attack::ScoringModel& model) {
  std::vector<std::uint8_t> symbols(3, attack::kLineEnd);
  std::vector<std::vector<std::uint32_t>> places(text.symbols.size());
  for (const auto& stretch : text.stretches) {
    for (const std::uint32_t code : stretch) {
      if (code == attack::kLineBreak) {
        symbols.push_back(attack::kLineEnd);
        continue;
      }
      places[code].push_back(static_cast<std::uint32_t>(symbols.size()));
      symbols.push_back(static_cast<std::uint8_t>(code % homofon::kSymbolRows));
    }
  }
  Seeded seeded{1};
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

struct Settings {
  std::string mode = "strength";
  std::vector<std::string> languages{"pl", "en"};
  std::vector<int> lengths{100, 200, 300, 400, 600, 800, 1000, 1500, 2000};
  int trials = 10;
  bool ceiling = false;
  attack::SearchSettings options;
};

attack::CipherReading ReadCipherText(const std::string& bytes) {
  attack::HomofonTextReader reader;
  return attack::ReadWhole(reader, {bytes});
}

attack::LanguageModel LoadModel(const std::string& language) {
  const auto model = attack::ParseModel(ReadAll(
      HOMOFON_BIN_DIR "/" + attack::ModelFileName(attack::ModelKind::kHomofonText, language)));
  if (!model) {
    std::cerr << language << ": " << model.error().message << "\n";
    std::exit(1);
  }
  return *model;
}

std::vector<Text> HeldOutLines(const std::string& language) {
  const Text held_out =
      homofon::DecodeUtf8(ReadAll(HOMOFON_HELD_OUT_DIR "/held-out-" + language + ".txt")).value();
  return homofon::MemoryLineList(held_out).Lines();
}

// `plain` under a fresh key drawn from `seeded`, as UTF-8.
std::string Encipher(const homofon::MemoryLineList& plain, Seeded& seeded) {
  const homofon::CodeTable codes = homofon::DrawCodeTable(
      U"0123456789", [&](std::uint32_t bound) { return seeded.Below(bound); });
  homofon::Draw draw = homofon::Draw::Repeatable(1);
  homofon::MemoryLineList enciphered;
  homofon::EncodeLines(homofon::DefaultAlphabet(), codes, draw, plain, enciphered);
  return homofon::EncodeUtf8(enciphered.ToText());
}

// The attack's reading of the whole of `cipher_bytes`: decoded with the key
// it found, as homofon-cli attack writes it.
std::string ReadingOf(const std::string& cipher_bytes, const homofon::attack::Cipher& cipher,
                      const homofon::attack::AttackOutcome& outcome) {
  homofon::MemoryLineList read;
  homofon::DecodeLines(homofon::DefaultAlphabet(),
                       homofon::attack::CodeTableOf(cipher, outcome.search.reading),
                       homofon::MemoryLineList(homofon::DecodeUtf8(cipher_bytes).value()), read);
  return homofon::EncodeUtf8(read.ToText());
}

// `length` characters of whole lines from a place drawn in `lines`.
homofon::MemoryLineList TakeLines(const std::vector<Text>& lines, std::size_t length,
                                  Seeded& seeded) {
  homofon::MemoryLineList plain;
  std::size_t line = seeded.Below(static_cast<std::uint32_t>(lines.size()));
  for (std::size_t taken = 0; taken < length;) {
    const Text& next = lines[line++ % lines.size()];
    const Text piece = next.substr(0, length - taken);
    if (piece.empty()) continue;
    plain.Append(piece);
    taken += piece.size();
  }
  return plain;
}

// The share of the characters of `original` (line ends aside) that
// `reading` has in their places.
double ShareRight(const Text& original, const Text& reading) {
  std::size_t same = 0;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < original.size(); ++i) {
    if (original[i] == U'\n') continue;
    ++characters;
    same += i < reading.size() && original[i] == reading[i];
  }
  return characters == 0 ? 0 : static_cast<double>(same) / static_cast<double>(characters);
}

int Strength(const Settings& settings) {
  std::printf(
      "# language\tcharacters\tmedian_right\ttrials_90\ttrials\tmedian_seconds\t"
      "moves_per_second\tmedian_cpu_seconds\n");
  const homofon::Alphabet alphabet = homofon::DefaultAlphabet();
  for (const std::string& language : settings.languages) {
    const attack::LanguageModel model = LoadModel(language);
    const std::vector<Text> lines = HeldOutLines(language);
    for (const int length : settings.lengths) {
      std::optional<double> plain_loop;
      std::vector<double> right;
      std::vector<double> seconds;
      std::vector<double> cpu_seconds;
      double moves = 0;
      double busy = 0;
      int good = 0;
      for (int trial = 0; trial < settings.trials; ++trial) {
        Seeded seeded{static_cast<std::uint64_t>(length) * 1000 + trial};
        // Drawn in this order (key, then place) as ever, so that the figures
        // stay comparable from one version to the next.
        const homofon::CodeTable codes = homofon::DrawCodeTable(
            U"0123456789", [&](std::uint32_t bound) { return seeded.Below(bound); });
        const homofon::MemoryLineList plain =
            TakeLines(lines, static_cast<std::size_t>(length), seeded);
        homofon::Draw draw = homofon::Draw::Repeatable(1);
        homofon::MemoryLineList enciphered;
        homofon::EncodeLines(alphabet, codes, draw, plain, enciphered);
        const std::string cipher_bytes = homofon::EncodeUtf8(enciphered.ToText());

        const auto started = std::chrono::steady_clock::now();
        const std::clock_t cpu_started = std::clock();
        const attack::CipherReading cipher = ReadCipherText(cipher_bytes);
        const auto outcome = attack::RunAttack(cipher.cipher, model, alphabet, settings.options);
        if (!outcome) {
          std::cerr << outcome.error().message << "\n";
          return 1;
        }
        if (settings.ceiling && trial == 0) {
          plain_loop = PlainLoopMovesPerSecond(cipher.cipher, attack::ScoringModel(model, alphabet));
        }
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const double cpu = static_cast<double>(std::clock() - cpu_started) / CLOCKS_PER_SEC;
        const Text reading = homofon::DecodeUtf8(ReadingOf(cipher_bytes, cipher.cipher, *outcome)).value();
        const Text original = plain.ToText();
        const double share = ShareRight(original, reading);
        right.push_back(share);
        seconds.push_back(took);
        cpu_seconds.push_back(cpu);
        good += share >= 0.9;
        moves += static_cast<double>(outcome->search.moves);
        busy += cpu;
        if (std::getenv("ATTACK_BENCH_SHOW")) {
          std::fprintf(stderr, "----\n%s----\n%s", homofon::EncodeUtf8(original).c_str(),
                       ReadingOf(cipher_bytes, cipher.cipher, *outcome).c_str());
        }
        if (std::getenv("ATTACK_BENCH_VERBOSE")) {
          std::fprintf(stderr, "%s %d #%d: %.3f in %.2f s, %.3f vs %.3f bits\n", language.c_str(),
                       length, trial, share, took, outcome->evidence.bits_per_character,
                       outcome->evidence.expected_bits_per_character);
        }
      }
      if (plain_loop) {
        std::printf("# %s, %d characters: plain loop %.0f moves per second\n", language.c_str(),
                    length, *plain_loop);
      }
      std::printf("%s\t%d\t%.3f\t%d\t%d\t%.2f\t%.0f\t%.2f\n", language.c_str(), length,
                  Median(right), good, settings.trials, Median(seconds), moves / busy,
                  Median(cpu_seconds));
      std::fflush(stdout);
    }
  }
  return 0;
}

// One text of the verdict's set: what it is, its language, and its lines.
struct Sample {
  std::string kind;      // prose, spaced, names, repeated, other, short
  std::string language;  // of the text
  homofon::MemoryLineList plain;
};

// Runs of spaces between words, as justified text has, and spaces at the
// ends of lines.
homofon::MemoryLineList Spaced(const homofon::MemoryLineList& plain, Seeded& seeded) {
  homofon::MemoryLineList spaced;
  for (const Text& line : plain.Lines()) {
    Text out;
    for (const char32_t c : line) {
      out += c;
      if (c == U' ') out.append(seeded.Below(3), U' ');
    }
    out.append(seeded.Below(4), U' ');
    spaced.Append(out);
  }
  return spaced;
}

// Lines of two names (capitalised words of the held-out text), as a list
// of people is written.
homofon::MemoryLineList Names(const std::vector<Text>& lines, std::size_t length, Seeded& seeded) {
  std::vector<Text> names;
  for (const Text& line : lines) {
    Text word;
    for (const char32_t c : line + U" ") {
      if (c == U' ' || c == U',' || c == U'.' || c == U'"' || c == U'(' || c == U')') {
        const bool capital = !word.empty() && ((word[0] >= U'A' && word[0] <= U'Z') ||
                                               Text(U"ĄĆĘŁŃÓŚŹŻ").find(word[0]) != Text::npos);
        if (capital && word.size() >= 3) names.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
  }
  homofon::MemoryLineList list;
  for (std::size_t taken = 0; taken < length && !names.empty();) {
    const Text line = names[seeded.Below(static_cast<std::uint32_t>(names.size()))] + U" " +
                      names[seeded.Below(static_cast<std::uint32_t>(names.size()))];
    list.Append(line);
    taken += line.size();
  }
  return list;
}

homofon::MemoryLineList Repeated(const Text& piece, std::size_t times, std::size_t per_line) {
  homofon::MemoryLineList text;
  Text line;
  for (std::size_t i = 0; i < times; ++i) {
    line += piece;
    if ((i + 1) % per_line == 0) {
      text.Append(line);
      line.clear();
    }
  }
  if (!line.empty()) text.Append(line);
  return text;
}

const char* ReasonName(attack::Reason reason) {
  switch (reason) {
    case attack::Reason::kNone:
      return "-";
    case attack::Reason::kShort:
      return "short";
    case attack::Reason::kRepetitive:
      return "repetitive";
    case attack::Reason::kRunsDisagree:
      return "runs disagree";
    case attack::Reason::kUnlikeLanguage:
      return "unlike the language";
    case attack::Reason::kBetterThanText:
      return "better than text";
    case attack::Reason::kOneRun:
      return "one run";
  }
  return "?";
}

int Verdict(const Settings& settings) {
  const homofon::Alphabet alphabet = homofon::DefaultAlphabet();
  std::map<std::string, attack::LanguageModel> models;
  std::map<std::string, std::vector<Text>> held_out;
  for (const std::string language : {"pl", "en"}) {
    models[language] = LoadModel(language);
    held_out[language] = HeldOutLines(language);
  }
  const std::map<std::string, Text> pangrams = {
      {"pl", U"Pchnąć w tę łódź jeża lub ośm skrzyń fig. "},
      {"en", U"The quick brown fox jumps over the lazy dog. "}};
  const std::string other_of[] = {"en", "pl"};

  std::printf(
      "# kind\tlanguage\tmodel\tcharacters\tright\tverdict\treason\tratio\tdistinct\t"
      "explained\tagreement\n");
  // By verdict: counts of readings under 50 %, 50 to 90 % and 90 % or more
  // right.
  std::map<std::string, std::array<int, 3>> table;
  int trial_seed = 0;
  for (int trial = 0; trial < settings.trials; ++trial) {
    for (const std::string& language : settings.languages) {
      const std::vector<Text>& lines = held_out[language];
      std::vector<std::pair<Sample, std::string>> samples;  // and the model to read it with
      const auto seeded_for = [&] { return Seeded{9'000'000ull + 7919ull * ++trial_seed}; };
      for (const std::size_t length : {100, 200, 300, 450, 600, 1000, 2000, 5000}) {
        Seeded seeded = seeded_for();
        samples.push_back({{"prose", language, TakeLines(lines, length, seeded)}, language});
      }
      for (const std::size_t length : {300, 600, 1000, 3000}) {
        Seeded seeded = seeded_for();
        samples.push_back(
            {{"spaced", language, Spaced(TakeLines(lines, length, seeded), seeded)}, language});
      }
      for (const std::size_t length : {600, 2000}) {
        Seeded seeded = seeded_for();
        samples.push_back({{"names", language, Names(lines, length, seeded)}, language});
      }
      samples.push_back({{"repeated", language, Repeated(U"a", 1000, 1000)}, language});
      samples.push_back({{"repeated", language, Repeated(U"a", 1000, 1)}, language});
      samples.push_back({{"repeated", language, Repeated(pangrams.at(language), 30, 1)}, language});
      samples.push_back({{"repeated", language, Repeated(U"Ala ma kota. ", 100, 6)}, language});
      const std::string other = language == "pl" ? "en" : "pl";
      for (const std::size_t length : {600, 2000}) {
        Seeded seeded = seeded_for();
        samples.push_back({{"other", language, TakeLines(lines, length, seeded)}, other});
      }
      for (const std::size_t length : {20, 50}) {
        Seeded seeded = seeded_for();
        samples.push_back({{"short", language, TakeLines(lines, length, seeded)}, language});
      }
      for (const auto& [sample, model_language] : samples) {
        Seeded seeded = seeded_for();
        const std::string cipher_bytes = Encipher(sample.plain, seeded);
        const attack::CipherReading cipher = ReadCipherText(cipher_bytes);
        attack::SearchSettings options = settings.options;
        options.seed = seeded.Below(1'000'000);
        const auto outcome =
            attack::RunAttack(cipher.cipher, models[model_language], alphabet, options);
        if (!outcome) {
          std::cerr << outcome.error().message << "\n";
          return 1;
        }
        const Text original = sample.plain.ToText();
        const double right =
            ShareRight(original, homofon::DecodeUtf8(ReadingOf(cipher_bytes, cipher.cipher, *outcome)).value());
        const attack::ReadingEvidence& evidence = outcome->evidence;
        const char* verdict = attack::VerdictName(outcome->verdict.confidence);
        table[verdict][right < 0.5 ? 0 : right < 0.9 ? 1 : 2]++;
        std::string agreements = "-";
        if (outcome->search.agreement) {
          char item[16];
          std::snprintf(item, sizeof item, "%.2f", *outcome->search.agreement);
          agreements = item;
        }
        std::printf("%s\t%s\t%s\t%zu\t%.3f\t%s\t%s\t%.3f\t%zu\t%.3f\t%s\n", sample.kind.c_str(),
                    sample.language.c_str(), model_language.c_str(), evidence.characters, right,
                    verdict, ReasonName(outcome->verdict.reason),
                    evidence.bits_per_character / evidence.expected_bits_per_character,
                    evidence.distinct_windows, evidence.explained, agreements.c_str());
        std::fflush(stdout);
      }
    }
  }
  std::printf("\n# verdict\tunder 50 %% right\t50 to 90 %%\t90 %% or more\n");
  for (const attack::Confidence confidence :
       {attack::Confidence::kLikelyRight, attack::Confidence::kPartlyRight,
        attack::Confidence::kProbablyWrong, attack::Confidence::kTooLittleText}) {
    const auto& row = table[attack::VerdictName(confidence)];
    std::printf("# %s\t%d\t%d\t%d\n", attack::VerdictName(confidence), row[0], row[1], row[2]);
  }
  return 0;
}

int Time(const Settings& settings) {
  const homofon::Alphabet alphabet = homofon::DefaultAlphabet();
  const attack::LanguageModel model = LoadModel("pl");
  const std::vector<Text> lines = HeldOutLines("pl");
  Seeded seeded{4242};
  const homofon::MemoryLineList prose = TakeLines(lines, 4800, seeded);
  const std::string prose_bytes = Encipher(prose, seeded);
  std::string one_code;
  for (int line = 0; line < 5000 / 60; ++line) {
    for (int group = 0; group < 60; ++group) one_code += "123";
    one_code += "\n";
  }
  std::string code_per_line;
  for (int line = 0; line < 3750; ++line) code_per_line += "123\n";
  std::printf("# text\tbytes\tseconds\tright\n");
  const auto time = [&](const char* name, const std::string& bytes, const Text& original) {
    const attack::CipherReading cipher = ReadCipherText(bytes);
    const auto started = std::chrono::steady_clock::now();
    const auto outcome = attack::RunAttack(cipher.cipher, model, alphabet, settings.options);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!outcome) {
      std::cerr << outcome.error().message << "\n";
      return;
    }
    const double right =
        original.empty()
            ? 0
            : ShareRight(original, homofon::DecodeUtf8(ReadingOf(bytes, cipher.cipher, *outcome)).value());
    std::printf("%s\t%zu\t%.2f\t%.3f\n", name, bytes.size(), took, right);
    std::fflush(stdout);
  };
  time("prose", prose_bytes, prose.ToText());
  time("one-code", one_code, {});
  time("code-per-line", code_per_line, {});

  // A crib that stands only far after the first 5,000 groups: found or not.
  homofon::MemoryLineList long_text = TakeLines(lines, 12000, seeded);
  const Text crib = U"Ala ma kota, a kot ma Alę.";
  long_text.Append(crib);
  const std::string long_bytes = Encipher(long_text, seeded);
  attack::SearchSettings options = settings.options;
  for (const char32_t c : crib) {
    for (int row = 1; row <= homofon::kSymbolRows; ++row) {
      if (alphabet[row] == homofon::TextView(&c, 1)) options.crib.push_back(row - 1);
    }
  }
  const attack::CipherReading cipher = ReadCipherText(long_bytes);
  const auto outcome = attack::RunAttack(cipher.cipher, model, alphabet, options);
  if (outcome) {
    const bool held =
        ReadingOf(long_bytes, cipher.cipher, *outcome).find(homofon::EncodeUtf8(crib)) != std::string::npos;
    std::printf("# crib after 12,000 characters: %s, %s in the reading\n",
                outcome->search.crib_placed ? "placed" : "fits nowhere", held ? "held" : "not");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  settings.options.threads = 2;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--mode") {
      settings.mode = value;
    } else if (flag == "--languages") {
      settings.languages = Split(value);
    } else if (flag == "--lengths") {
      settings.lengths.clear();
      for (const std::string& item : Split(value)) settings.lengths.push_back(std::stoi(item));
    } else if (flag == "--trials") {
      settings.trials = std::stoi(value);
    } else if (flag == "--threads") {
      settings.options.threads = static_cast<unsigned>(std::stoi(value));
    } else if (flag == "--effort") {
      settings.options.effort = attack::ParseEffort(value).value();
    } else if (flag == "--ceiling") {
      settings.ceiling = value == "yes";
    } else if (flag == "--seed") {
      settings.options.seed = std::stoull(value);
    } else {
      std::cerr << "unknown option " << flag << "\n";
      return 2;
    }
  }
  if (settings.mode == "strength") return Strength(settings);
  if (settings.mode == "verdict") {
    if (settings.trials == 10) settings.trials = 2;
    return Verdict(settings);
  }
  if (settings.mode == "time") return Time(settings);
  std::cerr << "unknown mode " << settings.mode << "\n";
  return 2;
}
