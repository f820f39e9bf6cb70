// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/exact_homophones.h"

#include "attack/annealing.h"

#include <algorithm>
#include <numeric>
#include <set>
#include <unordered_map>

#include "attack/verdict.h"

namespace homofon::attack {

namespace {

constexpr std::uint16_t kNoCode = UINT16_MAX;

// A bound on the memory the places take; a crib that fits in more ways
// than this (a few characters, in a long text) is kept to the first found.
constexpr std::size_t kMaxCribPlacements = 65536;

// The alphabet's symbols by falling frequency in the language.
std::vector<int> SymbolsByFrequency(const ScoringModel& model) {
  std::vector<int> symbols(kSymbolRows);
  std::iota(symbols.begin(), symbols.end(), 0);
  std::stable_sort(symbols.begin(), symbols.end(),
                   [&](int a, int b) { return model.Frequencies()[a] > model.Frequencies()[b]; });
  return symbols;
}

// The codes by falling count in the text: those it holds first.
std::vector<int> CodesByCount(const Cipher& cipher) {
  std::vector<int> codes(kCodeCount);
  std::iota(codes.begin(), codes.end(), 0);
  std::stable_sort(codes.begin(),
                   codes.begin() + static_cast<std::ptrdiff_t>(cipher.symbols.size()),
                   [&](int a, int b) { return cipher.counts[a] > cipher.counts[b]; });
  return codes;
}

// The start of every run: codes by falling count take the symbols by falling
// frequency in the language, three codes to a symbol.
std::vector<int> FrequencyRankStart(const Cipher& cipher, const ScoringModel& model) {
  const std::vector<int> symbols = SymbolsByFrequency(model);
  const std::vector<int> codes = CodesByCount(cipher);
  std::vector<int> symbol_of_code(kCodeCount);
  for (int rank = 0; rank < kCodeCount; ++rank) {
    symbol_of_code[codes[rank]] = symbols[rank / kCodeColumns];
  }
  return symbol_of_code;
}

// The start of every run from a key: each of the text's codes that `key`
// names on its symbol, three at most on one, and the others as
// FrequencyRankStart deals them, by falling count onto the symbols by
// falling frequency that have places left.
std::vector<int> KeyStart(const Cipher& cipher, const ScoringModel& model,
                          const std::vector<int>& key) {
  std::vector<int> symbol_of_code(kCodeCount, -1);
  std::array<int, kSymbolRows> taken{};
  for (std::size_t code = 0; code < cipher.symbols.size() && code < key.size(); ++code) {
    const int symbol = key[code];
    if (symbol < 0 || symbol >= kSymbolRows || taken[symbol] == kCodeColumns) continue;
    symbol_of_code[code] = symbol;
    ++taken[symbol];
  }
  const std::vector<int> symbols = SymbolsByFrequency(model);
  const std::vector<int> codes = CodesByCount(cipher);
  std::size_t next = 0;
  for (const int code : codes) {
    if (symbol_of_code[code] >= 0) continue;
    while (taken[symbols[next]] == kCodeColumns) ++next;
    symbol_of_code[code] = symbols[next];
    ++taken[symbols[next]];
  }
  return symbol_of_code;
}

// Calls `line` with each line of the sample (its codes) and the place of
// the text where it begins (kUnknownPlace in a piece whose place was not
// kept), in order.
template <typename Take>
void ForEachLine(const Cipher& cipher, Take line) {
  std::vector<std::uint16_t> codes;
  for (std::size_t k = 0; k < cipher.stretches.size(); ++k) {
    const std::uint64_t first = StretchStart(cipher.starts, k);
    std::uint64_t place = first;
    for (const std::uint32_t symbol : cipher.stretches[k]) {
      if (symbol == kLineBreak) {
        line(codes, place);
        if (first != kUnknownPlace) place += codes.size();
        codes.clear();
      } else {
        codes.push_back(static_cast<std::uint16_t>(symbol));
      }
    }
  }
}

// Where a crib may stand, anywhere in the sample: a run of groups within one
// line whose codes can be read as the crib, a code never as two symbols and
// a symbol never from more than three codes; with `at`, only at that place
// of the text. Places with the same codes are one placement; `places` gets
// where each first stands.
std::vector<ExactHomophones::Placement> CribPlacements(const Cipher& cipher,
                                                       const std::vector<int>& crib,
                                                       std::optional<std::uint64_t> at,
                                                       std::vector<std::uint64_t>& places) {
  using Placement = ExactHomophones::Placement;
  std::vector<Placement> placements;
  if (crib.empty()) return placements;
  std::set<Placement> seen;
  // Marks by attempt, so that no table is cleared for each start.
  std::array<std::uint32_t, kCodeCount> code_mark{};
  std::array<int, kCodeCount> symbol_of{};
  std::array<std::uint32_t, kSymbolRows> symbol_mark{};
  std::array<int, kSymbolRows> codes_of{};
  std::uint32_t attempt = 0;
  bool full = false;
  ForEachLine(cipher, [&](const std::vector<std::uint16_t>& line, std::uint64_t first) {
    for (std::size_t start = 0; !full && start + crib.size() <= line.size(); ++start) {
      const std::uint64_t place = first == kUnknownPlace ? kUnknownPlace : first + start;
      if (at && place != *at) continue;
      ++attempt;
      bool fits = true;
      for (std::size_t i = 0; i < crib.size() && fits; ++i) {
        const std::uint16_t code = line[start + i];
        const int symbol = crib[i];
        if (code_mark[code] == attempt) {
          fits = symbol_of[code] == symbol;
          continue;
        }
        code_mark[code] = attempt;
        symbol_of[code] = symbol;
        if (symbol_mark[symbol] != attempt) {
          symbol_mark[symbol] = attempt;
          codes_of[symbol] = 0;
        }
        fits = ++codes_of[symbol] <= kCodeColumns;
      }
      if (!fits) continue;
      Placement placement(line.begin() + static_cast<std::ptrdiff_t>(start),
                          line.begin() + static_cast<std::ptrdiff_t>(start + crib.size()));
      if (!seen.insert(placement).second) continue;
      placements.push_back(std::move(placement));
      places.push_back(place);
      full = placements.size() == kMaxCribPlacements;
    }
  });
  return placements;
}

}  // namespace

ExactHomophones::Layout ExactHomophones::MakeLayout(const Cipher& cipher, std::size_t at_most,
                                                    const std::vector<bool>* only,
                                                    std::size_t places) {
  Layout layout;
  layout.observed = cipher.symbols.size();
  layout.slots.resize(kCodeCount);
  layout.windows_of.resize(kCodeCount);
  layout.count.assign(kCodeCount, 0);
  std::unordered_map<std::uint64_t, std::uint32_t> number_of;
  std::array<std::uint16_t, kWindow> recent;
  recent.fill(kNoCode);
  const auto push = [&](std::uint16_t code) {
    std::copy(recent.begin() + 1, recent.end(), recent.begin());
    recent.back() = code;
    if (places == 0) return;
    if (only && std::none_of(recent.begin(), recent.end(),
                             [&](std::uint16_t c) { return c != kNoCode && (*only)[c]; })) {
      return;
    }
    std::uint64_t key = 0;
    // Nine bits a code: 282 codes and the line end.
    for (const std::uint16_t c : recent) key = key << 9 | (c == kNoCode ? 511u : c);
    const auto [found, added] =
        number_of.try_emplace(key, static_cast<std::uint32_t>(layout.windows.size()));
    if (added) {
      layout.windows.push_back(recent);
      layout.weight.push_back(0);
    }
    ++layout.weight[found->second];
    --places;
  };
  [&] {
    for (const std::vector<std::uint32_t>& stretch : cipher.stretches) {
      for (const std::uint32_t symbol : stretch) {
        if (symbol == kLineBreak) {
          push(kNoCode);
          continue;
        }
        if (layout.laid == at_most || places == 0) return;
        ++layout.laid;
        ++layout.count[symbol];
        push(static_cast<std::uint16_t>(symbol));
      }
    }
  }();
  layout.repeats = RepeatsOf(layout.weight);
  for (std::uint32_t w = 0; w < layout.windows.size(); ++w) {
    for (std::uint32_t position = 0; position < kWindow; ++position) {
      const std::uint16_t code = layout.windows[w][position];
      if (code == kNoCode) continue;
      layout.slots[code].push_back(w * kWindow + position);
      if (layout.windows_of[code].empty() || layout.windows_of[code].back() != w) {
        layout.windows_of[code].push_back(w);
      }
    }
  }
  return layout;
}

ExactHomophones::ExactHomophones(const Cipher& cipher, const ScoringModel& model,
                                 const SearchSettings& settings)
    : cipher_(cipher),
      model_(model),
      settings_(settings),
      layout_(MakeLayout(cipher, kSearchedGroups)),
      start_(settings.start.empty() ? FrequencyRankStart(cipher, model)
                                    : KeyStart(cipher, model, settings.start)),
      placements_(CribPlacements(cipher, settings.crib, settings.crib_at, placement_places_)) {
  OrderPlacements(placements_, placement_places_, settings.crib, settings.crib_order);
  crib_placed_ = settings.crib.empty() || !placements_.empty();
  if (crib_placed_) crib_ = settings.crib;
  std::uint64_t total = 0;
  for (int s = 0; s < kSymbolRows; ++s) total += model.Frequencies()[s];
  for (int s = 0; s < kSymbolRows; ++s) {
    const std::uint64_t times =
        1 + model.Frequencies()[s] * 2000 / std::max<std::uint64_t>(total, 1);
    by_frequency_.insert(by_frequency_.end(), times, static_cast<std::uint8_t>(s));
  }
}

SearchEffort ExactHomophones::EffortFor(EffortLevel level) const {
  // A move costs time in proportion to how often its codes occur, and a
  // longer text needs fewer moves to settle: past 1,000 characters the runs
  // get shorter in proportion, so that time stays about the same. A text
  // given k times over needs the moves of one copy, its windows being
  // scored once for all their places. Every run is made (bench/attack_bench).
  // 10 tenths of a bit to the unit with the folded table of four; with the
  // five, 80 (bench/attack_bench, --lengths 150,200,300,400).
  const std::uint32_t start_temperature = model_.UnitsPerBit() == 80 ? 600 : 150;
  const std::uint64_t groups = cipher_.Sampled() / layout_.repeats;
  const std::uint64_t scale = std::clamp<std::uint64_t>(groups, 1000, kSearchedGroups);
  const auto effort = [&](unsigned runs, std::uint64_t at_most) {
    return SearchEffort{
        runs, 0, std::max<std::uint64_t>(at_most * 1000 / scale, 50'000), start_temperature, 0, 1};
  };
  switch (level) {
    case EffortLevel::kGlance:
      return effort(2, 300'000);
    case EffortLevel::kQuick:
      return effort(4, 300'000);
    case EffortLevel::kNormal:
      return effort(8, 600'000);
    case EffortLevel::kThorough:
      return effort(32, 1'200'000);
  }
  return {};
}

// A move scores the windows of two codes; in prose of G groups a code holds
// about 5 G / (its 100 to 280 codes) of them, so a move scores at most about
// G / 10, and no prose has fewer than 64 codes. A text of a few codes in
// every order would score far more a move, and needs fewer moves, having
// fewer codes to place.
std::uint64_t ExactHomophones::MovesFor(std::uint64_t planned) const {
  std::uint64_t windows = 0;
  for (std::size_t code = 0; code < layout_.observed; ++code) {
    windows += layout_.windows_of[code].size();
  }
  const std::uint64_t per_move = 2 * windows / std::max<std::size_t>(layout_.observed, 1);
  const std::uint64_t bound = (32 + layout_.laid / 8) * kWindow / 4;
  if (per_move <= bound) return planned;
  return std::max<std::uint64_t>(planned * bound / per_move, kMovesPerCheck);
}

ExactHomophones::Run ExactHomophones::Start(unsigned /*number*/, Generator& /*generator*/) const {
  Run run(*this, layout_, start_);
  if (!settings_.fixed.empty()) run.Hold(settings_.fixed);
  return run;
}

bool ExactHomophones::Hopeless() const { return layout_.windows.size() < kFewestWindows; }

std::vector<int> ExactHomophones::Unsearched() const {
  Generator unused(0);
  return Start(0, unused).Reading();
}

ExactHomophones::Run ExactHomophones::Replica(Generator& generator) const {
  std::vector<int> dealt(kCodeCount);
  for (int code = 0; code < kCodeCount; ++code) dealt[code] = code / kCodeColumns;
  for (int code = kCodeCount - 1; code > 0; --code) {
    std::swap(dealt[code], dealt[generator.Below(static_cast<std::uint32_t>(code + 1))]);
  }
  Run run(*this, layout_, dealt);
  if (!settings_.fixed.empty()) run.Hold(settings_.fixed);
  return run;
}

std::vector<int> ExactHomophones::PlaceTheRest(const std::vector<int>& reading,
                                               const std::vector<bool>& pinned) const {
  if (cipher_.Sampled() <= layout_.laid) return reading;
  // Codes that only the rest of the text holds stood anywhere in the search;
  // on the whole text they find their places among each other and the codes
  // that never occur. Only windows that hold such a code can change, and the
  // first of them tell where those codes go as well as all would.
  std::vector<bool> movable(kCodeCount, false);
  for (int code = 0; code < kCodeCount; ++code) {
    movable[code] = layout_.count[code] == 0 && !pinned[code];
  }
  const Layout rest = MakeLayout(cipher_, SIZE_MAX, &movable, 4 * kSearchedGroups);
  Run run(*this, rest, reading);
  run.Pin(pinned);
  run.Polish(&movable);
  return run.Reading();
}

ExactHomophones::Run::Run(const ExactHomophones& shape, const Layout& layout,
                          const std::vector<int>& start)
    : shape_(shape), layout_(layout), stamp_(layout.windows.size(), 0) {
  symbol_of_code_ = start;
  symbols_.resize(layout.windows.size() * kWindow);
  Index();
  Rewrite();
}

// Each symbol's codes and each code's place among them, from the reading.
void ExactHomophones::Run::Index() {
  std::array<int, kSymbolRows> filled{};
  for (int code = 0; code < kCodeCount; ++code) {
    const int symbol = symbol_of_code_[code];
    slot_of_code_[code] = filled[symbol];
    codes_of_symbol_[symbol][filled[symbol]++] = static_cast<std::uint16_t>(code);
  }
}

void ExactHomophones::Run::SetReading(const std::vector<int>& reading) {
  symbol_of_code_ = reading;
  Index();
  Rewrite();
}

std::vector<int> ExactHomophones::Run::Reading() const { return symbol_of_code_; }

std::vector<bool> ExactHomophones::Run::Pinned() const {
  return std::vector<bool>(pinned_.begin(), pinned_.end());
}

void ExactHomophones::Run::Hold(const std::vector<std::pair<std::uint32_t, int>>& fixed) {
  for (const auto& [code, symbol] : fixed) fixed_[code] = true;
  for (const auto& [code, symbol] : fixed) {
    if (symbol_of_code_[code] != symbol) {
      for (const std::uint16_t other : codes_of_symbol_[symbol]) {
        if (!fixed_[other]) {
          Swap(static_cast<std::uint16_t>(code), other);
          break;
        }
      }
    }
  }
  pinned_ = fixed_;
  Rewrite();
}

void ExactHomophones::Run::Pin(const std::vector<bool>& pinned) {
  for (int code = 0; code < kCodeCount; ++code) pinned_[code] = pinned[code];
}

void ExactHomophones::Run::PlaceCrib(std::size_t number) {
  PlaceCribOn(shape_.placements_[number % shape_.placements_.size()]);
}

void ExactHomophones::Run::PlaceCribOn(const Placement& codes) {
  const std::vector<int>& crib = shape_.crib_;
  pinned_ = fixed_;
  for (std::size_t i = 0; i < crib.size(); ++i) {
    const std::uint16_t code = codes[i];
    if (pinned_[code]) continue;
    const int symbol = crib[i];
    if (symbol_of_code_[code] != symbol) {
      // Any code of the crib's symbol that the crib does not hold.
      for (const std::uint16_t other : codes_of_symbol_[symbol]) {
        if (!pinned_[other]) {
          Swap(code, other);
          break;
        }
      }
    }
    pinned_[code] = true;
  }
  Rewrite();
}

std::uint64_t ExactHomophones::Run::Anneal(
    std::uint64_t moves, std::uint32_t temperature, Generator& generator,
    std::optional<std::chrono::steady_clock::time_point> deadline, const std::atomic<bool>& stop,
    std::atomic<std::uint64_t>* moves_done, std::uint64_t progress_per_check, bool steady) {
  const std::uint32_t observed = static_cast<std::uint32_t>(layout_.observed);
  const std::int64_t high = static_cast<std::int64_t>(temperature) * kDeltaUnitsPerCost *
                            kTemperatureSteps * static_cast<std::int64_t>(layout_.repeats);
  const Schedule schedule(high, moves, steady);
  for (std::uint64_t i = 0; i < moves; ++i) {
    if (TimeToEnd(i, moves_done, progress_per_check, stop, deadline)) return i;
    const std::int64_t now = schedule.At(i);
    const std::uint16_t a = static_cast<std::uint16_t>(generator.Below(observed));
    // Half the time the target is any other symbol, half the time one drawn
    // as often as the language uses it: most of the 94 are rare, and a move
    // onto a rare one seldom helps (bench/attack_bench).
    std::uint32_t target = generator.Below(kSymbolRows - 1);
    if (target >= static_cast<std::uint32_t>(symbol_of_code_[a])) ++target;
    if (generator.Below(2) == 0) {
      const std::uint32_t common = shape_.by_frequency_[generator.Below(
          static_cast<std::uint32_t>(shape_.by_frequency_.size()))];
      if (common != static_cast<std::uint32_t>(symbol_of_code_[a])) target = common;
    }
    const std::uint16_t b = codes_of_symbol_[target][generator.Below(kCodeColumns)];
    const std::uint32_t u = generator.Below(kUniformSteps);
    if (pinned_[a] || pinned_[b]) continue;
    const std::int64_t delta = SwapAndScore(a, b);
    if (metropolis_.Accepts(delta, now, u)) {
      KeepScores();
      cost_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(cost_) + delta);
    } else {
      Swap(a, b);
      WriteCode(a);
      WriteCode(b);
    }
  }
  return moves;
}

void ExactHomophones::Run::Polish(const std::vector<bool>* only) {
  for (int pass = 0; pass < kPolishPasses; ++pass) {
    bool improved = false;
    for (std::uint16_t a = 0; a < layout_.observed; ++a) {
      if (only && !(*only)[a]) continue;
      for (int target = 0; target < kSymbolRows; ++target) {
        if (target == symbol_of_code_[a] || pinned_[a]) continue;
        for (int slot = 0; slot < kCodeColumns; ++slot) {
          const std::uint16_t b = codes_of_symbol_[target][slot];
          if (pinned_[b] || (only && !(*only)[b])) continue;
          const std::int64_t delta = SwapAndScore(a, b);
          if (delta < 0) {
            KeepScores();
            cost_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(cost_) + delta);
            improved = true;
            break;
          }
          Swap(a, b);
          WriteCode(a);
          WriteCode(b);
        }
      }
    }
    if (!improved) break;
  }
}

// Exchanges the symbols of codes a and b in the tables only.
void ExactHomophones::Run::Swap(std::uint16_t a, std::uint16_t b) {
  const int symbol_a = symbol_of_code_[a];
  const int symbol_b = symbol_of_code_[b];
  const int slot_a = slot_of_code_[a];
  const int slot_b = slot_of_code_[b];
  symbol_of_code_[a] = symbol_b;
  symbol_of_code_[b] = symbol_a;
  slot_of_code_[a] = slot_b;
  slot_of_code_[b] = slot_a;
  codes_of_symbol_[symbol_b][slot_b] = a;
  codes_of_symbol_[symbol_a][slot_a] = b;
}

void ExactHomophones::Run::WriteCode(std::uint16_t code) {
  const std::uint8_t symbol = static_cast<std::uint8_t>(symbol_of_code_[code]);
  for (const std::uint32_t slot : layout_.slots[code]) symbols_[slot] = symbol;
}

std::uint32_t ExactHomophones::Run::PlaceCost(std::uint32_t window) const {
  return shape_.model_.CostAt(&symbols_[std::size_t{window} * kWindow + kWindow - 1]);
}

// The windows' symbols, their costs and the whole cost from the tables.
void ExactHomophones::Run::Rewrite() {
  for (std::size_t w = 0; w < layout_.windows.size(); ++w) {
    for (std::size_t position = 0; position < kWindow; ++position) {
      const std::uint16_t code = layout_.windows[w][position];
      symbols_[w * kWindow + position] =
          static_cast<std::uint8_t>(code == kNoCode ? kLineEnd : symbol_of_code_[code]);
    }
  }
  window_cost_.resize(layout_.windows.size());
  cost_ = 0;
  for (std::uint32_t w = 0; w < layout_.windows.size(); ++w) {
    window_cost_[w] = PlaceCost(w);
    cost_ += std::uint64_t{layout_.weight[w]} * window_cost_[w];
  }
}

// Swaps the symbols of a and b, windows included, and returns how the cost
// changed: only the windows that hold either code are scored, each once, as
// they read now against the costs they had (KeepScores takes the new ones).
std::int64_t ExactHomophones::Run::SwapAndScore(std::uint16_t a, std::uint16_t b) {
  if (++stamp_id_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    stamp_id_ = 1;
  }
  touched_.clear();
  for (const std::uint16_t code : {a, b}) {
    for (const std::uint32_t window : layout_.windows_of[code]) {
      if (stamp_[window] == stamp_id_) continue;
      stamp_[window] = stamp_id_;
      touched_.push_back(window);
    }
  }
  Swap(a, b);
  WriteCode(a);
  WriteCode(b);
  new_cost_.resize(touched_.size());
  std::int64_t delta = 0;
  for (std::size_t i = 0; i < touched_.size(); ++i) {
    const std::uint32_t window = touched_[i];
    new_cost_[i] = PlaceCost(window);
    delta += static_cast<std::int64_t>(layout_.weight[window]) *
             (static_cast<std::int64_t>(new_cost_[i]) - window_cost_[window]);
  }
  return delta;
}

void ExactHomophones::Run::KeepScores() {
  for (std::size_t i = 0; i < touched_.size(); ++i) window_cost_[touched_[i]] = new_cost_[i];
}

}  // namespace homofon::attack
