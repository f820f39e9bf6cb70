// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/free_search.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <unordered_map>

#include "attack/model/exact_log.h"
#include "attack/run_ledger.h"
#include "attack/search_threads.h"
#include "core/platform/seeded_random.h"

namespace homofon::attack {

namespace {

using Generator = SeededRandom;

// How many moves pass between looks at the clock, the progress counter and
// the other runs.
constexpr std::uint64_t kMovesPerCheck = 4096;

// Costs inside the search are in 1/256 of the model's units, so that the
// price of homophones, a fraction of a unit a place, adds up exactly.
constexpr std::int64_t kFine = 256;

// Sixteenths of a run's moves made on the coarse table.
constexpr std::uint64_t kCoarseShare = 13;

// Whether the model has a table of four letters to start runs on, whose
// wide valleys lead a run from a random start towards the right one more
// often than the five letters' narrow ones do.
bool HasCoarseTable(const LetterModel& model) {
  const std::size_t l = model.LetterCount();
  return model.coarse_costs.size() == l * l * l * l;
}

// -ln(u) * 256 for u = (i + 0.5) / 4096: a Metropolis acceptance draws u by
// its index and compares in integers.
constexpr int kUniformSteps = 4096;
const std::array<std::uint32_t, kUniformSteps>& NegativeLogTable() {
  static const std::array<std::uint32_t, kUniformSteps> table = [] {
    std::array<std::uint32_t, kUniformSteps> t{};
    constexpr double kLn2 = 0.69314718055994530942;
    for (int i = 0; i < kUniformSteps; ++i) {
      const double u = (i + 0.5) / kUniformSteps;
      t[i] = static_cast<std::uint32_t>(-ExactLog2(u) * kLn2 * 256.0 + 0.5);
    }
    return t;
  }();
  return table;
}

// The text as the search scores it: every window of five symbols within a
// stretch once, with how many places it stands in.
struct Layout {
  std::vector<std::array<std::uint32_t, kLetterOrder>> windows;
  std::vector<std::uint32_t> weight;
  // By symbol: the windows that hold it, each once, in one array.
  std::vector<std::uint32_t> first_window;  // symbol s: from first_window[s] to first_window[s + 1]
  std::vector<std::uint32_t> window_list;
  // By symbol: its places in the laid-out text.
  std::vector<std::uint64_t> count;
  std::size_t symbols_laid = 0;  // places laid out
  // How often a window stands in the text on average, rounded: 1 for prose,
  // k for a text given k times over. A move's change of cost grows with it,
  // and the temperatures with it, so that a text given twice reads as once.
  std::uint32_t repeats = 1;
};

struct WindowHash {
  std::size_t operator()(const std::array<std::uint32_t, kLetterOrder>& w) const {
    std::uint64_t h = 0;
    for (const std::uint32_t s : w) h = (h ^ s) * 0x9E3779B97F4A7C15;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// The windows of the first `at_most` symbols of the first stretch, and with
// `only`, of every stretch but just the windows holding a symbol it marks,
// up to `places` of them.
Layout MakeLayout(const SymbolText& text, std::size_t at_most, const std::vector<bool>* only,
                  std::size_t places) {
  const std::size_t symbols = text.symbols.size();
  Layout layout;
  layout.count.assign(symbols, 0);
  std::unordered_map<std::array<std::uint32_t, kLetterOrder>, std::uint32_t, WindowHash> number_of;
  const auto add = [&](const std::uint32_t* at) {
    std::array<std::uint32_t, kLetterOrder> window;
    std::copy(at, at + kLetterOrder, window.begin());
    if (only &&
        std::none_of(window.begin(), window.end(), [&](std::uint32_t s) { return (*only)[s]; })) {
      return;
    }
    const auto [found, added] =
        number_of.try_emplace(window, static_cast<std::uint32_t>(layout.windows.size()));
    if (added) {
      layout.windows.push_back(window);
      layout.weight.push_back(0);
    }
    ++layout.weight[found->second];
    --places;
  };
  for (std::size_t i = 0; i < text.stretches.size(); ++i) {
    if (i > 0 && !only) break;
    const std::vector<std::uint32_t>& stretch = text.stretches[i];
    const std::size_t length = i == 0 ? std::min(stretch.size(), at_most) : stretch.size();
    for (std::size_t place = 0; place < length; ++place) ++layout.count[stretch[place]];
    layout.symbols_laid += length;
    for (std::size_t start = 0; start + kLetterOrder <= length && places > 0; ++start) {
      add(stretch.data() + start);
    }
  }
  std::uint64_t laid = 0;
  for (const std::uint32_t weight : layout.weight) laid += weight;
  if (!layout.windows.empty()) {
    layout.repeats = static_cast<std::uint32_t>(
        std::max<std::uint64_t>((laid + layout.windows.size() / 2) / layout.windows.size(), 1));
  }
  std::vector<std::vector<std::uint32_t>> of(symbols);
  for (std::uint32_t w = 0; w < layout.windows.size(); ++w) {
    for (const std::uint32_t s : layout.windows[w]) {
      if (of[s].empty() || of[s].back() != w) of[s].push_back(w);
    }
  }
  layout.first_window.resize(symbols + 1);
  for (std::size_t s = 0; s < symbols; ++s) {
    layout.first_window[s] = static_cast<std::uint32_t>(layout.window_list.size());
    layout.window_list.insert(layout.window_list.end(), of[s].begin(), of[s].end());
  }
  layout.first_window[symbols] = static_cast<std::uint32_t>(layout.window_list.size());
  return layout;
}

// A place the crib may stand: the symbols under it, in order.
using CribPlacement = std::vector<std::uint32_t>;
constexpr std::size_t kMaxCribPlacements = 65536;

// Where the crib may stand in the kept text: a run of symbols that can be
// read as it, a symbol never as two letters, and none against a symbol held
// on another letter. Places with the same symbols are one placement.
std::vector<CribPlacement> CribPlacements(const SymbolText& text, const std::vector<int>& crib,
                                          const std::vector<int>& held) {
  std::vector<CribPlacement> placements;
  if (crib.empty()) return placements;
  std::set<CribPlacement> seen;
  std::unordered_map<std::uint32_t, int> letter_of;
  for (const std::vector<std::uint32_t>& stretch : text.stretches) {
    for (std::size_t start = 0; start + crib.size() <= stretch.size(); ++start) {
      letter_of.clear();
      bool fits = true;
      for (std::size_t i = 0; i < crib.size() && fits; ++i) {
        const std::uint32_t symbol = stretch[start + i];
        if (held[symbol] >= 0 && held[symbol] != crib[i]) fits = false;
        const auto [found, added] = letter_of.try_emplace(symbol, crib[i]);
        if (!added && found->second != crib[i]) fits = false;
      }
      if (!fits) continue;
      CribPlacement placement(stretch.begin() + static_cast<std::ptrdiff_t>(start),
                              stretch.begin() + static_cast<std::ptrdiff_t>(start + crib.size()));
      if (!seen.insert(placement).second) continue;
      placements.push_back(std::move(placement));
      if (placements.size() == kMaxCribPlacements) return placements;
    }
  }
  return placements;
}

// The price of a letter's homophones, in fine units: a letter standing in n
// places with h symbols pays n log2 h bits.
class HomophonePrice {
 public:
  explicit HomophonePrice(std::size_t symbols) : log_(symbols + 1, 0) {
    for (std::size_t h = 2; h <= symbols; ++h) {
      log_[h] = static_cast<std::int64_t>(
          ExactLog2(static_cast<double>(h)) * kLetterCostScale * kFine + 0.5);
    }
  }
  std::int64_t operator()(std::uint64_t places, std::uint32_t homophones) const {
    return static_cast<std::int64_t>(places) * log_[homophones];
  }

 private:
  std::vector<std::int64_t> log_;
};

// One run of the search: a reading and its cost, changed a move at a time.
class Run {
 public:
  Run(const Layout& layout, const LetterModel& model, const HomophonePrice& price,
      std::vector<int> letters, std::vector<bool> pinned)
      : layout_(layout),
        model_(model),
        price_(price),
        letter_count_(static_cast<std::uint32_t>(model.LetterCount())),
        letter_(letters.begin(), letters.end()),
        pinned_(std::move(pinned)),
        window_cost_(layout.windows.size()),
        places_(letter_count_, 0),
        homophones_(letter_count_, 0) {
    for (std::uint32_t s = 0; s < layout.count.size(); ++s) movable_.push_back(s);
    std::erase_if(movable_, [&](std::uint32_t s) { return pinned_[s] || layout_.count[s] == 0; });
    Rewrite();
  }

  std::int64_t Cost() const { return cost_; }
  std::vector<int> Letters() const { return {letter_.begin(), letter_.end()}; }
  const std::vector<bool>& Pinned() const { return pinned_; }
  bool CanMove() const { return !movable_.empty() && letter_count_ > 1; }

  // Holds the crib on `symbols`, freeing the symbols of the crib's last
  // place but those held from the start.
  void PlaceCrib(const CribPlacement& symbols, const std::vector<int>& crib,
                 const std::vector<bool>& held) {
    pinned_ = held;
    for (std::size_t i = 0; i < crib.size(); ++i) {
      letter_[symbols[i]] = static_cast<std::uint8_t>(crib[i]);
      pinned_[symbols[i]] = true;
    }
    movable_.clear();
    for (std::uint32_t s = 0; s < layout_.count.size(); ++s) {
      if (!pinned_[s] && layout_.count[s] > 0) movable_.push_back(s);
    }
    Rewrite();
  }

  // Simulated annealing: `moves` moves, the temperature falling in a
  // straight line from `start_temperature` to nothing (or, `steady`, held
  // there). Returns the moves
  // made: fewer when `deadline` came or `stop` was set.
  std::uint64_t Anneal(std::uint64_t moves, std::uint32_t start_temperature, Generator& generator,
                       const std::vector<CribPlacement>& placements, const std::vector<int>& crib,
                       const std::vector<bool>& held,
                       std::optional<std::chrono::steady_clock::time_point> deadline,
                       const std::atomic<bool>& stop, std::atomic<std::uint64_t>* moves_done,
                       bool steady = false) {
    if (!CanMove()) return moves;
    const auto& negative_log = NegativeLogTable();
    const std::uint32_t movable = static_cast<std::uint32_t>(movable_.size());
    for (std::uint64_t i = 0; i < moves; ++i) {
      if (i % kMovesPerCheck == kMovesPerCheck - 1) {
        if (moves_done) moves_done->fetch_add(kMovesPerCheck, std::memory_order_relaxed);
        if (stop.load(std::memory_order_relaxed)) return i;
        if (deadline && std::chrono::steady_clock::now() >= *deadline) return i;
      }
      // In fine units, times 256 against the table's -ln u.
      const std::int64_t high =
          static_cast<std::int64_t>(start_temperature) * kFine * layout_.repeats;
      const std::int64_t temperature = steady ? high
                                              : high * static_cast<std::int64_t>(moves - i) /
                                                    static_cast<std::int64_t>(moves);
      if (placements.size() > 1 && (i == moves / 2 || i == moves / 4 * 3)) {
        MoveCrib(BestPlacement(placements, crib), crib, held, temperature,
                 negative_log[generator.Below(kUniformSteps)]);
        continue;
      }
      if (placements.size() > 1 && generator.Below(1024) == 0) {
        MoveCrib(placements[generator.Below(static_cast<std::uint32_t>(placements.size()))], crib,
                 held, temperature, negative_log[generator.Below(kUniformSteps)]);
        continue;
      }
      const std::uint32_t symbol = movable_[generator.Below(movable)];
      std::uint32_t letter = generator.Below(letter_count_ - 1);
      if (letter >= letter_[symbol]) ++letter;
      const std::uint32_t u = generator.Below(kUniformSteps);
      const std::int64_t delta = TryMove(symbol, static_cast<std::uint8_t>(letter));
      if (delta <= 0 || delta * 256 < temperature * negative_log[u]) {
        KeepMove(symbol, static_cast<std::uint8_t>(letter), delta);
      } else {
        letter_[symbol] = moved_from_;
      }
    }
    return moves;
  }

  // Takes every single move that lowers the cost, in a fixed order, until
  // none does. With `only`, just the symbols it marks move.
  void Polish(const std::vector<bool>* only = nullptr) {
    for (int pass = 0; pass < 16; ++pass) {
      bool improved = false;
      for (const std::uint32_t symbol : movable_) {
        if (only && !(*only)[symbol]) continue;
        for (std::uint32_t letter = 0; letter < letter_count_; ++letter) {
          if (letter == letter_[symbol]) continue;
          const std::int64_t delta = TryMove(symbol, static_cast<std::uint8_t>(letter));
          if (delta < 0) {
            KeepMove(symbol, static_cast<std::uint8_t>(letter), delta);
            improved = true;
          } else {
            letter_[symbol] = moved_from_;
          }
        }
      }
      if (!improved) break;
    }
  }

  // Takes the reading of another run.
  void SetLetters(const std::vector<int>& letters) {
    letter_.assign(letters.begin(), letters.end());
    Rewrite();
  }

  // Moves the crib to the placement the reading fits best, if that costs no
  // more.
  void SettleCrib(const std::vector<CribPlacement>& placements, const std::vector<int>& crib,
                  const std::vector<bool>& held) {
    if (placements.size() > 1) MoveCrib(BestPlacement(placements, crib), crib, held, 0, 0);
  }

 private:
  std::uint32_t WindowIndex(std::uint32_t window) const {
    const auto& w = layout_.windows[window];
    std::uint32_t index = letter_[w[first_letter_]];
    for (int k = first_letter_ + 1; k < kLetterOrder; ++k) {
      index = index * letter_count_ + letter_[w[k]];
    }
    return index;
  }

 public:
  // Scores with the coarse table (the last four letters of each window),
  // or with the whole one.
  void UseCoarse(bool coarse) {
    // The coarse table scores a letter after the three before it: the last
    // four of a window.
    costs_ = coarse ? model_.coarse_costs.data() : model_.costs.data();
    first_letter_ = coarse ? 1 : 0;
    Rewrite();
  }

 private:
  // Reads `symbol` as `letter` and returns how the cost changed; the
  // windows' new costs wait in new_cost_ for KeepMove, and moved_from_
  // holds the letter to put back otherwise.
  std::int64_t TryMove(std::uint32_t symbol, std::uint8_t letter) {
    moved_from_ = letter_[symbol];
    letter_[symbol] = letter;
    const std::uint32_t first = layout_.first_window[symbol];
    const std::uint32_t last = layout_.first_window[symbol + 1];
    new_cost_.resize(last - first);
    std::int64_t delta = 0;
    const std::uint8_t* costs = costs_;
    for (std::uint32_t i = first; i < last; ++i) {
      const std::uint32_t window = layout_.window_list[i];
      const std::uint8_t cost = costs[WindowIndex(window)];
      new_cost_[i - first] = cost;
      delta += static_cast<std::int64_t>(layout_.weight[window]) *
               (static_cast<int>(cost) - static_cast<int>(window_cost_[window]));
    }
    const std::uint64_t count = layout_.count[symbol];
    const std::uint8_t from = moved_from_;
    const std::int64_t price_before =
        price_(places_[from], homophones_[from]) + price_(places_[letter], homophones_[letter]);
    const std::int64_t price_after = price_(places_[from] - count, homophones_[from] - 1) +
                                     price_(places_[letter] + count, homophones_[letter] + 1);
    return delta * kFine + price_after - price_before;
  }

  void KeepMove(std::uint32_t symbol, std::uint8_t letter, std::int64_t delta) {
    const std::uint32_t first = layout_.first_window[symbol];
    const std::uint32_t last = layout_.first_window[symbol + 1];
    for (std::uint32_t i = first; i < last; ++i) {
      window_cost_[layout_.window_list[i]] = new_cost_[i - first];
    }
    const std::uint64_t count = layout_.count[symbol];
    places_[moved_from_] -= count;
    --homophones_[moved_from_];
    places_[letter] += count;
    ++homophones_[letter];
    cost_ += delta;
  }

  // The windows' costs, the letters' places and homophones and the whole
  // cost, from the reading.
  void Rewrite() {
    std::fill(places_.begin(), places_.end(), 0);
    std::fill(homophones_.begin(), homophones_.end(), 0);
    for (std::uint32_t s = 0; s < layout_.count.size(); ++s) {
      if (layout_.count[s] == 0) continue;
      places_[letter_[s]] += layout_.count[s];
      ++homophones_[letter_[s]];
    }
    std::int64_t ngrams = 0;
    for (std::uint32_t w = 0; w < layout_.windows.size(); ++w) {
      window_cost_[w] = costs_[WindowIndex(w)];
      ngrams += static_cast<std::int64_t>(layout_.weight[w]) * window_cost_[w];
    }
    cost_ = ngrams * kFine;
    for (std::uint32_t l = 0; l < letter_count_; ++l) cost_ += price_(places_[l], homophones_[l]);
  }

  // The placement whose symbols the reading reads most as the crib; the
  // first of equals.
  const CribPlacement& BestPlacement(const std::vector<CribPlacement>& placements,
                                     const std::vector<int>& crib) const {
    const CribPlacement* best = &placements.front();
    std::size_t best_matches = 0;
    for (const CribPlacement& placement : placements) {
      std::size_t matches = 0;
      for (std::size_t i = 0; i < crib.size(); ++i) matches += letter_[placement[i]] == crib[i];
      if (matches > best_matches) {
        best = &placement;
        best_matches = matches;
      }
    }
    return *best;
  }

  // Moves the crib to `symbols`, kept as an annealing move is kept.
  void MoveCrib(const CribPlacement& symbols, const std::vector<int>& crib,
                const std::vector<bool>& held, std::int64_t temperature,
                std::uint32_t negative_log) {
    const std::vector<std::uint8_t> letters = letter_;
    const std::vector<bool> pinned = pinned_;
    const std::vector<std::uint32_t> movable = movable_;
    const std::int64_t cost = cost_;
    PlaceCrib(symbols, crib, held);
    const std::int64_t delta = cost_ - cost;
    if (delta <= 0 || delta * 256 < temperature * negative_log) return;
    letter_ = letters;
    pinned_ = pinned;
    movable_ = movable;
    Rewrite();
  }

  const Layout& layout_;
  const LetterModel& model_;
  const HomophonePrice& price_;
  const std::uint32_t letter_count_;
  std::vector<std::uint8_t> letter_;  // by symbol
  std::vector<bool> pinned_;          // by symbol: held where it is
  std::vector<std::uint32_t> movable_;
  std::vector<std::uint8_t> window_cost_;
  std::vector<std::uint64_t> places_;      // by letter: places read as it
  std::vector<std::uint32_t> homophones_;  // by letter: symbols read as it
  std::vector<std::uint8_t> new_cost_;
  std::uint8_t moved_from_ = 0;
  const std::uint8_t* costs_ = model_.costs.data();
  int first_letter_ = 0;
  std::int64_t cost_ = 0;
};

// A random start: each symbol a letter drawn as often as the language uses
// it, so that no two runs begin alike.
std::vector<int> RandomStart(std::size_t symbols, const LetterModel& model, Generator& generator) {
  std::vector<std::uint64_t> cumulative;
  std::uint64_t total = 0;
  for (const std::uint64_t count : model.counts) cumulative.push_back(total += count + 1);
  std::vector<int> letters(symbols);
  for (int& letter : letters) {
    const std::uint64_t draw = generator.Next() % total;
    letter = static_cast<int>(std::upper_bound(cumulative.begin(), cumulative.end(), draw) -
                              cumulative.begin());
  }
  return letters;
}

// Replica exchange on the coarse table: `replicas` readings from random
// starts, each held at its own temperature from kLadderLow up to
// `temperature`, trade places now and then, the cooler taking the better.
// A reading stuck in a wrong valley is heated out of it, and a good one
// sinks to the coolest place; in text that is short for its symbols, where
// a single cooling run seldom finds the right valley, several times as
// many runs do. Returns the moves made, all readings together; `run` takes
// the coolest reading.
constexpr std::uint32_t kLadderLow = 40;
constexpr std::uint64_t kMovesPerRound = 512;

// The temperatures, from kLadderLow to `high` at an even ratio, found by
// halving with multiplications alone, as every platform rounds them alike.
std::vector<std::int64_t> Ladder(unsigned replicas, std::uint32_t high) {
  std::vector<std::int64_t> ladder;
  const double goal = static_cast<double>(std::max(high, kLadderLow)) / kLadderLow;
  double low_ratio = 1;
  double high_ratio = goal;
  for (int step = 0; step < 60; ++step) {
    const double ratio = (low_ratio + high_ratio) / 2;
    double power = 1;
    for (unsigned k = 1; k < replicas; ++k) power *= ratio;
    (power < goal ? low_ratio : high_ratio) = ratio;
  }
  double temperature = kLadderLow;
  for (unsigned k = 0; k < replicas; ++k) {
    ladder.push_back(static_cast<std::int64_t>(temperature + 0.5));
    temperature *= low_ratio;
  }
  return ladder;
}

struct Exchange {
  const Layout& layout;
  const LetterModel& model;
  const HomophonePrice& price;
  const std::vector<int>& held;
  const std::vector<bool>& held_mark;
};

std::uint64_t ExchangeReplicas(const Exchange& on, Run& run, unsigned replicas, std::uint64_t moves,
                               std::uint32_t temperature, Generator& generator,
                               std::optional<std::chrono::steady_clock::time_point> deadline,
                               const std::atomic<bool>& stop,
                               std::atomic<std::uint64_t>* moves_done) {
  const std::vector<std::int64_t> ladder = Ladder(replicas, temperature);
  const auto& negative_log = NegativeLogTable();
  // By place on the ladder, coolest first.
  std::vector<std::unique_ptr<Run>> readings;
  for (unsigned k = 0; k < replicas; ++k) {
    std::vector<int> start =
        k == 0 ? run.Letters() : RandomStart(on.held.size(), on.model, generator);
    for (std::size_t s = 0; s < on.held.size(); ++s) {
      if (on.held[s] >= 0) start[s] = on.held[s];
    }
    readings.push_back(
        std::make_unique<Run>(on.layout, on.model, on.price, std::move(start), on.held_mark));
    readings.back()->UseCoarse(true);
  }
  const std::vector<CribPlacement> no_placements;
  const std::vector<int> no_crib;
  const std::uint64_t rounds = std::max<std::uint64_t>(moves / kMovesPerRound / replicas, 1);
  std::uint64_t made = 0;
  for (std::uint64_t round = 0; round < rounds; ++round) {
    for (unsigned k = 0; k < replicas; ++k) {
      made += readings[k]->Anneal(kMovesPerRound, static_cast<std::uint32_t>(ladder[k]), generator,
                                  no_placements, no_crib, on.held_mark, std::nullopt, stop, nullptr,
                                  true);
    }
    if (moves_done) {
      moves_done->fetch_add(kMovesPerRound * replicas, std::memory_order_relaxed);
    }
    if (stop.load(std::memory_order_relaxed)) break;
    if (deadline && std::chrono::steady_clock::now() >= *deadline) break;
    // Neighbours trade with probability min(1, exp((E_k - E_k+1)(1/T_k -
    // 1/T_k+1))), always when the cooler reading costs more, in integers:
    // costs in fine units, temperatures in cost units.
    for (unsigned k = 0; k + 1 < replicas; ++k) {
      const std::int64_t cooler = readings[k]->Cost();
      const std::int64_t warmer = readings[k + 1]->Cost();
      const std::uint32_t u = generator.Below(kUniformSteps);
      const std::int64_t against = (cooler - warmer) * (ladder[k + 1] - ladder[k]);
      if (against >= 0 || -against * 256 < static_cast<std::int64_t>(negative_log[u]) * ladder[k] *
                                               ladder[k + 1] * kFine * on.layout.repeats) {
        std::swap(readings[k], readings[k + 1]);
      }
    }
  }
  run.SetLetters(readings.front()->Letters());
  return made;
}

struct RunResult {
  unsigned number = 0;
  std::vector<int> letters;
  std::int64_t cost = INT64_MAX;
  std::uint64_t moves = 0;
  bool whole = false;  // ran all its moves

  bool operator<(const RunResult& other) const {
    return cost != other.cost ? cost < other.cost : number < other.number;
  }
};

Expected<FreeSearchResult> Search(const SymbolText& text, const LetterModel& model,
                                  const FreeSearchSettings& settings) {
  const std::size_t symbols = text.symbols.size();
  const Layout layout = MakeLayout(text, FreeSearchedSymbols(text), nullptr, SIZE_MAX);
  const HomophonePrice price(symbols);
  std::vector<int> held(symbols, -1);
  for (const auto& [symbol, letter] : settings.fixed) held[symbol] = letter;
  std::vector<bool> held_mark(symbols, false);
  for (std::size_t s = 0; s < symbols; ++s) held_mark[s] = held[s] >= 0;
  const std::vector<CribPlacement> placements = CribPlacements(text, settings.crib, held);
  const bool crib_placed = settings.crib.empty() || !placements.empty();
  const std::vector<int> crib = crib_placed ? settings.crib : std::vector<int>{};
  const FreeSearchEffort& effort = settings.effort;

  const auto started = std::chrono::steady_clock::now();
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (settings.time_budget) deadline = started + *settings.time_budget;
  const unsigned planned = settings.time_budget ? UINT32_MAX : std::max(effort.most_runs, 1u);

  std::mutex mutex;
  // The search ends once the runs agree, whichever thread ran them.
  RunLedger<RunResult> ledger(effort.agreeing_runs);
  std::atomic<unsigned> next_run{0};
  std::atomic<bool> stop{false};
  const auto work = [&] {
    for (;;) {
      if (stop) return;
      const unsigned number = next_run.fetch_add(1);
      if (number >= planned) return;
      if (deadline && number > 0 && std::chrono::steady_clock::now() >= *deadline) return;
      if (settings.seams.run_started) settings.seams.run_started(number);
      Generator generator(settings.seed * 0x9E3779B97F4A7C15 + number);
      std::vector<int> start = RandomStart(symbols, model, generator);
      for (std::size_t s = 0; s < symbols; ++s) {
        if (held[s] >= 0) start[s] = held[s];
      }
      Run run(layout, model, price, std::move(start), held_mark);
      if (!placements.empty())
        run.PlaceCrib(placements[number % placements.size()], crib, held_mark);
      // Most of the run on the coarse table, whose valleys are wide, then
      // the rest on the whole one, cooler, from where the first part ended.
      const std::uint64_t coarse_moves =
          HasCoarseTable(model) ? effort.moves_per_run * kCoarseShare / 16 : 0;
      std::uint64_t moves = 0;
      if (coarse_moves > 0 && effort.replicas > 1 && placements.empty()) {
        const std::uint64_t made = ExchangeReplicas(
            {layout, model, price, held, held_mark}, run, effort.replicas, coarse_moves,
            effort.start_temperature, generator, deadline, stop, settings.moves_done);
        // All of the part counts as made unless the search was stopped in it.
        const bool interrupted =
            stop.load() || (deadline && std::chrono::steady_clock::now() >= *deadline);
        moves = interrupted ? std::min(made, coarse_moves - 1) : coarse_moves;
      } else if (coarse_moves > 0) {
        run.UseCoarse(true);
        moves = run.Anneal(coarse_moves, effort.start_temperature, generator, placements, crib,
                           held_mark, deadline, stop, settings.moves_done);
        run.UseCoarse(false);
      }
      if (moves == coarse_moves) {
        moves +=
            run.Anneal(effort.moves_per_run - coarse_moves,
                       coarse_moves > 0 ? effort.fine_temperature : effort.start_temperature,
                       generator, placements, crib, held_mark, deadline, stop, settings.moves_done);
      }
      if (stop && moves < effort.moves_per_run) return;
      const bool whole = moves == effort.moves_per_run;
      if (whole) {
        run.SettleCrib(placements, crib, held_mark);
        run.Polish();
      }
      RunResult result{number, run.Letters(), run.Cost(), moves, whole};
      const std::lock_guard lock(mutex);
      if (ledger.Take(std::move(result))) stop = true;
    }
  };
  const Expected<void> ran = RunSearchThreads(std::max(1u, std::min(settings.threads, planned)),
                                              settings.seams, stop, work);
  if (!ran) return tl::unexpected(ran.error());

  // Without agreement, every run that ended counts (under a time budget, in
  // whatever order they ended).
  RunLedger<RunResult>::Outcome chosen = ledger.Finish();
  const std::vector<RunResult>& kept = chosen.best;
  FreeSearchResult result;
  result.crib_placed = crib_placed;
  result.runs = chosen.runs;
  result.moves = chosen.moves;
  std::vector<int> letters = kept.front().letters;

  // Symbols the searched start does not hold take their letters on the
  // pieces kept round them, the others staying where they are.
  std::vector<bool> unplaced(symbols, false);
  bool any_unplaced = false;
  for (std::size_t s = 0; s < symbols; ++s) {
    unplaced[s] = layout.count[s] == 0 && held[s] < 0;
    any_unplaced = any_unplaced || unplaced[s];
  }
  if (any_unplaced) {
    const Layout rest = MakeLayout(text, SIZE_MAX, &unplaced, 8 * FreeSearchedSymbols(text));
    std::vector<bool> pinned(symbols, true);
    for (std::size_t s = 0; s < symbols; ++s) pinned[s] = !unplaced[s];
    Run run(rest, model, price, letters, pinned);
    run.Polish(&unplaced);
    letters = run.Letters();
  }

  if (kept.size() > 1) {
    std::uint64_t same = 0;
    std::uint64_t all = 0;
    for (std::size_t s = 0; s < symbols; ++s) {
      all += layout.count[s];
      if (kept[1].letters[s] == kept[0].letters[s]) same += layout.count[s];
    }
    result.agreement = all == 0 ? 1.0 : static_cast<double>(same) / static_cast<double>(all);
  }
  result.letter_of_symbol = std::move(letters);
  return result;
}

}  // namespace

std::uint32_t FreeRepeats(const SymbolText& text) {
  return MakeLayout(text, FreeSearchedSymbols(text), nullptr, SIZE_MAX).repeats;
}

std::size_t FreeSearchedSymbols(const SymbolText& text) {
  const std::size_t wanted = std::clamp<std::size_t>(8 * text.symbols.size(), 5000, 1u << 15);
  return text.stretches.empty() ? 0 : std::min(text.stretches[0].size(), wanted);
}

std::vector<int> FrequencyRankLetters(const SymbolText& text, const LetterModel& model) {
  std::vector<std::uint32_t> order(text.symbols.size());
  for (std::uint32_t s = 0; s < order.size(); ++s) order[s] = s;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return text.counts[a] > text.counts[b]; });
  std::uint64_t model_total = 0;
  for (const std::uint64_t c : model.counts) model_total += c;
  std::vector<std::uint64_t> given(model.LetterCount(), 0);
  std::uint64_t given_total = 0;
  std::vector<int> letters(text.symbols.size(), 0);
  for (const std::uint32_t symbol : order) {
    given_total += text.counts[symbol];
    // The letter whose share of what is given falls furthest below its
    // share of the language, compared in integers.
    std::size_t best = 0;
    std::int64_t best_gap = INT64_MIN;
    for (std::size_t l = 0; l < given.size(); ++l) {
      const auto gap = static_cast<std::int64_t>(model.counts[l] * given_total / std::max<std::uint64_t>(model_total, 1)) -
                       static_cast<std::int64_t>(given[l]);
      if (gap > best_gap) {
        best = l;
        best_gap = gap;
      }
    }
    letters[symbol] = static_cast<int>(best);
    given[best] += text.counts[symbol];
  }
  return letters;
}

Expected<FreeSearchResult> SearchFreeReading(const SymbolText& text, const LetterModel& model,
                                             const FreeSearchSettings& settings) {
  try {
    return Search(text, model, settings);
  } catch (const std::bad_alloc&) {
    return Fail(ErrorKind::kSystem, "there is not enough memory for the search");
  }
}

}  // namespace homofon::attack
