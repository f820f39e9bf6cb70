// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "attack/model/letter_model.h"
#include "attack/search.h"
#include "attack/input/symbol_text.h"
#include "core/error/error.h"

namespace homofon::attack {

// The search reads the start of a longer text: 5,000 symbols, or eight
// places for each distinct symbol of the text when it has more than 625,
// up to 32,768. The key of a cipher written by hand shows in a few
// hundred places, and a move costs time in proportion to its symbol's
// places, not to the text's length. Symbols that only the rest holds are
// placed on the pieces kept round them at the end.
std::size_t FreeSearchedSymbols(const SymbolText& text);

// How often a window of the searched text stands in it on average, rounded:
// 1 for prose, k for a text given k times over, whose moves are those of
// one copy.
std::uint32_t FreeRepeats(const SymbolText& text);

// How hard to look: runs of simulated annealing from random starts, each of
// a fixed number of moves, until `agreeing_runs` of them have ended in the
// best reading found, or `most_runs` have been made. A run anneals first on
// the model's coarse table from `start_temperature`, then on the whole one
// from `fine_temperature` (cost units).
//
// With `replicas` above one, the coarse part is replica exchange instead:
// that many readings at temperatures up to `start_temperature`, sharing the
// run's moves (see ExchangeReplicas).
struct FreeSearchEffort {
  unsigned most_runs = 32;
  unsigned agreeing_runs = 2;
  std::uint64_t moves_per_run = 0;
  std::uint32_t start_temperature = 0;
  std::uint32_t fine_temperature = 0;
  unsigned replicas = 1;
};

struct FreeSearchSettings {
  std::uint64_t seed = 1;
  unsigned threads = 1;
  FreeSearchEffort effort;
  // Runs go on until this is over, or until they agree; the reading then
  // depends on the machine's speed.
  std::optional<std::chrono::steady_clock::duration> time_budget;
  std::vector<int> crib;  // letters known to stand in the plaintext in this order
  std::vector<std::pair<std::uint32_t, int>> fixed;  // (symbol, letter) held through the search
  std::atomic<std::uint64_t>* moves_done = nullptr;
  SearchSeams seams;
};

struct FreeSearchResult {
  std::vector<int> letter_of_symbol;  // by symbol number
  std::uint64_t moves = 0;
  unsigned runs = 0;  // the runs the reading was chosen from
  bool crib_placed = true;
  // The share of the searched symbols that the run second best by cost reads
  // as the best does; nothing when there was one run.
  std::optional<double> agreement;
};

// The reading of `text` under `model` whose letters cost least, each letter
// paying besides for the choice among its symbols (a letter of h symbols,
// each drawn alike, costs log2 h bits a place): without that price a search
// free to give a letter any number of symbols reads too much into a short
// text. For the same settings (threads aside, and without a time budget)
// the result is the same on every run and every platform: run n draws from
// a generator seeded by the seed and n, and runs count in the order of
// their numbers, whichever thread ends first.
Expected<FreeSearchResult> SearchFreeReading(const SymbolText& text, const LetterModel& model,
                                             const FreeSearchSettings& settings);

// A reading with no search, for a text too short to tell one reading from
// another: symbols by falling count, each given the letter that is furthest
// below its share of the language's letters so far. By symbol number.
std::vector<int> FrequencyRankLetters(const SymbolText& text, const LetterModel& model);

}  // namespace homofon::attack
