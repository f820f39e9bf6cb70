// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/free_homophones.h"

#include "attack/annealing.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "attack/model/exact_log.h"
#include "attack/verdict.h"

namespace homofon::attack {

namespace {

constexpr std::size_t kMaxCribPlacements = 65536;

// Where the crib may stand in the kept text: a run of symbols that can be
// read as it, a symbol never as two letters, and none against a symbol held
// on another letter; with `at`, only at that place of the text. Places with
// the same symbols are one placement; `places` gets where each first stands.
std::vector<FreeHomophones::Placement> CribPlacements(const Cipher& cipher,
                                                      const std::vector<int>& crib,
                                                      const std::vector<int>& held,
                                                      std::optional<std::uint64_t> at,
                                                      std::vector<std::uint64_t>& places) {
  using Placement = FreeHomophones::Placement;
  std::vector<Placement> placements;
  if (crib.empty()) return placements;
  std::set<Placement> seen;
  std::unordered_map<std::uint32_t, int> letter_of;
  for (std::size_t k = 0; k < cipher.stretches.size(); ++k) {
    const std::vector<std::uint32_t>& stretch = cipher.stretches[k];
    const std::uint64_t first = StretchStart(cipher.starts, k);
    for (std::size_t start = 0; start + crib.size() <= stretch.size(); ++start) {
      const std::uint64_t place = first == kUnknownPlace ? kUnknownPlace : first + start;
      if (at && place != *at) continue;
      letter_of.clear();
      bool fits = true;
      for (std::size_t i = 0; i < crib.size() && fits; ++i) {
        const std::uint32_t symbol = stretch[start + i];
        if (held[symbol] >= 0 && held[symbol] != crib[i]) fits = false;
        const auto [found, added] = letter_of.try_emplace(symbol, crib[i]);
        if (!added && found->second != crib[i]) fits = false;
      }
      if (!fits) continue;
      Placement placement(stretch.begin() + static_cast<std::ptrdiff_t>(start),
                          stretch.begin() + static_cast<std::ptrdiff_t>(start + crib.size()));
      if (!seen.insert(placement).second) continue;
      placements.push_back(std::move(placement));
      places.push_back(place);
      if (placements.size() == kMaxCribPlacements) return placements;
    }
  }
  return placements;
}

}  // namespace

std::size_t FreeSearchedSymbols(const Cipher& cipher) {
  const std::size_t wanted = std::clamp<std::size_t>(8 * cipher.symbols.size(), 5000, 1u << 15);
  return cipher.stretches.empty() ? 0 : std::min(cipher.stretches[0].size(), wanted);
}

std::size_t FreeHomophones::WindowHash::operator()(
    const std::array<std::uint32_t, kLetterOrder>& w) const {
  std::uint64_t h = 0;
  for (const std::uint32_t s : w) h = (h ^ s) * 0x9E3779B97F4A7C15;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

FreeHomophones::Layout FreeHomophones::MakeLayout(const Cipher& cipher, std::size_t at_most,
                                                  const std::vector<bool>* only,
                                                  std::size_t places) {
  const std::size_t symbols = cipher.symbols.size();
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
  for (std::size_t i = 0; i < cipher.stretches.size(); ++i) {
    if (i > 0 && !only) break;
    const std::vector<std::uint32_t>& stretch = cipher.stretches[i];
    const std::size_t length = i == 0 ? std::min(stretch.size(), at_most) : stretch.size();
    for (std::size_t place = 0; place < length; ++place) ++layout.count[stretch[place]];
    layout.laid += length;
    for (std::size_t start = 0; start + kLetterOrder <= length && places > 0; ++start) {
      add(stretch.data() + start);
    }
  }
  layout.repeats = RepeatsOf(layout.weight);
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

FreeHomophones::HomophonePrice::HomophonePrice(std::size_t symbols) : log_(symbols + 1, 0) {
  for (std::size_t h = 2; h <= symbols; ++h) {
    log_[h] = static_cast<std::int64_t>(
        ExactLog2(static_cast<double>(h)) * kLetterCostScale * kDeltaUnitsPerCost + 0.5);
  }
}

FreeHomophones::FreeHomophones(const Cipher& cipher, const LetterModel& model,
                               const SearchSettings& settings)
    : cipher_(cipher),
      model_(model),
      layout_(MakeLayout(cipher, FreeSearchedSymbols(cipher), nullptr, SIZE_MAX)),
      price_(cipher.symbols.size()),
      held_(cipher.symbols.size(), -1),
      held_mark_(cipher.symbols.size(), false),
      open_letters_(static_cast<std::uint32_t>(
          model.LetterCount() -
          (settings.space_held && model.plain == PlainForm::kLettersAndSpace ? 1 : 0))) {
  for (const auto& [symbol, letter] : settings.fixed) held_[symbol] = letter;
  for (std::size_t s = 0; s < held_.size(); ++s) held_mark_[s] = held_[s] >= 0;
  placements_ = CribPlacements(cipher, settings.crib, held_, settings.crib_at, placement_places_);
  OrderPlacements(placements_, placement_places_, settings.crib, settings.crib_order);
  crib_placed_ = settings.crib.empty() || !placements_.empty();
  if (crib_placed_) crib_ = settings.crib;
  proposals_ = MakeProposals();
  for (std::size_t s = 0; s < settings.start.size() && s < held_.size(); ++s) {
    const int letter = settings.start[s];
    if (letter < 0 || static_cast<std::uint32_t>(letter) >= open_letters_) continue;
    start_.resize(held_.size(), -1);
    start_[s] = letter;
  }
}

SearchEffort FreeHomophones::EffortFor(EffortLevel level) const {
  constexpr std::uint32_t kStartTemperature = 150;
  constexpr std::uint32_t kFineTemperature = 50;
  const std::uint64_t symbols = std::max<std::size_t>(cipher_.symbols.size(), 1);
  // A text given k times over is searched as one copy: its windows are
  // scored once for all their places.
  const std::uint64_t length =
      std::max<std::size_t>(FreeSearchedSymbols(cipher_) / layout_.repeats, 1);
  // A run needs more moves the more symbols there are to place, and more
  // for each when there are many symbols for the length (a few places
  // each): from 3,000 a symbol at one symbol in seven places or fewer to
  // 8,000 at one in five. A move costs time in proportion to how often its
  // symbol stands in the text, and a longer text settles sooner: past a
  // thousand symbols, fewer moves in proportion.
  const std::int64_t per_million = static_cast<std::int64_t>(symbols * 1'000'000 / length);
  std::uint64_t per_symbol = static_cast<std::uint64_t>(
      std::clamp<std::int64_t>(3000 + (per_million - 150'000) / 10, 3000, 8000));
  // At one symbol in five places or more, a cooling run seldom finds the
  // right valley; eight readings exchanged on a ladder of temperatures,
  // sharing a run's moves, find it more often for the time they take
  // (bench/general_attack_bench, English 150/54, 200/54, 300/90, 408/100
  // and Polish 200/54: twelve readings of 36,000 moves a symbol solved 8,
  // 18, 14, 19 and 17 of 20, eight of 72,000 10, 18, 15, 19 and 17 in less
  // time, eight or six of 144,000 no more).
  unsigned replicas = 1;
  if (per_million >= 200'000) {
    replicas = 8;
    per_symbol = 72'000;
  }
  const auto moves = [&](std::uint64_t scale) {
    const std::uint64_t planned = per_symbol * symbols * scale / 2;
    const std::uint64_t scaled = planned * 1000 / std::max<std::uint64_t>(length, 1000);
    return std::clamp<std::uint64_t>(scaled, 20'000, 8'000'000);
  };
  // However many symbols, a search ends within some seconds: runs that
  // never agree (text with no language in it, or thousands of symbols)
  // stop at a total of windows scored. A move scores the five windows round
  // each place of its symbol; a run's closing polish, every symbol on every
  // letter (36 at most) a few times over.
  const std::uint64_t windows_per_move = 5 * length / symbols + 1;
  const std::uint64_t polish = 4 * 36 * 5 * length;
  const auto effort = [&](unsigned runs, unsigned agreeing, std::uint64_t scale) {
    const std::uint64_t per_run = moves(scale);
    const std::uint64_t most_windows = 750'000'000 * scale;
    const auto bounded = static_cast<unsigned>(std::clamp<std::uint64_t>(
        most_windows / (per_run * windows_per_move + polish), agreeing, runs));
    return SearchEffort{bounded, agreeing, per_run, kStartTemperature, kFineTemperature, replicas};
  };
  switch (level) {
    case EffortLevel::kGlance:
      return effort(4, 2, 1);
    case EffortLevel::kQuick:
      return effort(16, 2, 1);
    case EffortLevel::kNormal:
      return effort(64, 2, 2);
    case EffortLevel::kThorough:
      return effort(256, 3, 4);
  }
  return {};
}

bool FreeHomophones::Hopeless() const {
  if (cipher_.stretches.empty()) return true;
  std::vector<bool> seen(cipher_.symbols.size(), false);
  std::size_t distinct = 0;
  const std::size_t searched = FreeSearchedSymbols(cipher_);
  for (std::size_t i = 0; i < searched; ++i) {
    const std::uint32_t symbol = cipher_.stretches[0][i];
    distinct += !seen[symbol];
    seen[symbol] = true;
  }
  return searched * 2 < distinct * 5 || searched < kLetterOrder + kFewestWindows;
}

std::vector<int> FreeHomophones::Unsearched() const {
  std::vector<std::uint32_t> order(cipher_.symbols.size());
  for (std::uint32_t s = 0; s < order.size(); ++s) order[s] = s;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return cipher_.counts[a] > cipher_.counts[b];
  });
  std::uint64_t model_total = 0;
  for (const std::uint64_t c : model_.counts) model_total += c;
  std::vector<std::uint64_t> given(model_.LetterCount(), 0);
  std::uint64_t given_total = 0;
  std::vector<int> letters(cipher_.symbols.size(), 0);
  for (const std::uint32_t symbol : order) {
    given_total += cipher_.counts[symbol];
    // The letter whose share of what is given falls furthest below its
    // share of the language, compared in integers.
    std::size_t best = 0;
    std::int64_t best_gap = INT64_MIN;
    for (std::size_t l = 0; l < open_letters_; ++l) {
      const auto gap = static_cast<std::int64_t>(model_.counts[l] * given_total /
                                                 std::max<std::uint64_t>(model_total, 1)) -
                       static_cast<std::int64_t>(given[l]);
      if (gap > best_gap) {
        best = l;
        best_gap = gap;
      }
    }
    letters[symbol] = static_cast<int>(best);
    given[best] += cipher_.counts[symbol];
  }
  for (std::size_t s = 0; s < start_.size(); ++s) {
    if (start_[s] >= 0) letters[s] = start_[s];
  }
  for (std::size_t s = 0; s < held_.size(); ++s) {
    if (held_[s] >= 0) letters[s] = held_[s];
  }
  return letters;
}

bool FreeHomophones::HasCoarse() const {
  const std::size_t l = model_.LetterCount();
  return model_.coarse_costs.size() == l * l * l * l;
}

// A random start: each symbol a letter drawn as often as the language uses
// it, so that no two runs begin alike; the held symbols on their letters.
std::vector<int> FreeHomophones::RandomStart(Generator& generator) const {
  std::vector<std::uint64_t> cumulative;
  std::uint64_t total = 0;
  for (std::uint32_t l = 0; l < open_letters_; ++l) {
    cumulative.push_back(total += model_.counts[l] + 1);
  }
  std::vector<int> letters(cipher_.symbols.size());
  for (int& letter : letters) {
    const std::uint64_t draw = generator.Next() % total;
    letter = static_cast<int>(std::upper_bound(cumulative.begin(), cumulative.end(), draw) -
                              cumulative.begin());
  }
  for (std::size_t s = 0; s < start_.size(); ++s) {
    if (start_[s] >= 0) letters[s] = start_[s];
  }
  for (std::size_t s = 0; s < held_.size(); ++s) {
    if (held_[s] >= 0) letters[s] = held_[s];
  }
  return letters;
}

std::vector<std::uint8_t> FreeHomophones::MakeProposals() const {
  std::uint64_t total = 0;
  for (std::uint32_t l = 0; l < open_letters_; ++l) total += model_.counts[l];
  total = std::max<std::uint64_t>(total, 1);
  // One entry each, the rest shared by count, rounded down; what rounding
  // leaves goes a letter at a time from the first.
  const std::uint64_t shared = kProposalSteps - open_letters_;
  std::vector<std::uint8_t> proposals;
  proposals.reserve(kProposalSteps);
  for (std::uint32_t l = 0; l < open_letters_; ++l) {
    proposals.insert(proposals.end(), 1 + model_.counts[l] * shared / total,
                     static_cast<std::uint8_t>(l));
  }
  for (std::uint32_t l = 0; proposals.size() < kProposalSteps; l = (l + 1) % open_letters_) {
    proposals.push_back(static_cast<std::uint8_t>(l));
  }
  return proposals;
}

FreeHomophones::Run FreeHomophones::Start(unsigned /*number*/, Generator& generator) const {
  return Run(*this, layout_, RandomStart(generator), held_mark_);
}

FreeHomophones::Run FreeHomophones::Replica(Generator& generator) const {
  return Start(0, generator);
}

std::vector<int> FreeHomophones::PlaceTheRest(const std::vector<int>& reading,
                                              const std::vector<bool>& pinned) const {
  const std::size_t symbols = cipher_.symbols.size();
  std::vector<bool> unplaced(symbols, false);
  bool any_unplaced = false;
  for (std::size_t s = 0; s < symbols; ++s) {
    unplaced[s] = layout_.count[s] == 0 && !pinned[s];
    any_unplaced = any_unplaced || unplaced[s];
  }
  if (!any_unplaced) return reading;
  const Layout rest = MakeLayout(cipher_, SIZE_MAX, &unplaced, 8 * FreeSearchedSymbols(cipher_));
  std::vector<bool> held(symbols, true);
  for (std::size_t s = 0; s < symbols; ++s) held[s] = !unplaced[s];
  Run run(*this, rest, reading, std::move(held));
  run.Polish(&unplaced);
  return run.Reading();
}

FreeHomophones::Run::Run(const FreeHomophones& shape, const Layout& layout,
                         const std::vector<int>& letters, std::vector<bool> pinned)
    : shape_(shape),
      layout_(layout),
      letter_count_(static_cast<std::uint32_t>(shape.model_.LetterCount())),
      open_letters_(shape.open_letters_),
      letter_(letters.begin(), letters.end()),
      pinned_(std::move(pinned)),
      window_cost_(layout.windows.size()),
      places_(letter_count_, 0),
      homophones_(letter_count_, 0),
      costs_(shape.model_.costs.data()) {
  for (std::uint32_t s = 0; s < layout.count.size(); ++s) movable_.push_back(s);
  std::erase_if(movable_, [&](std::uint32_t s) { return pinned_[s] || layout_.count[s] == 0; });
  Rewrite();
}

void FreeHomophones::Run::SetReading(const std::vector<int>& letters) {
  letter_.assign(letters.begin(), letters.end());
  Rewrite();
}

void FreeHomophones::Run::UseCoarse(bool coarse) {
  // The coarse table scores a letter after the three before it: the last
  // four of a window.
  costs_ = coarse ? shape_.model_.coarse_costs.data() : shape_.model_.costs.data();
  first_letter_ = coarse ? 1 : 0;
  Rewrite();
}

void FreeHomophones::Run::PlaceCrib(std::size_t number) {
  PlaceCribOn(shape_.placements_[number % shape_.placements_.size()]);
}

void FreeHomophones::Run::PlaceCribOn(const Placement& symbols) {
  const std::vector<int>& crib = shape_.crib_;
  pinned_ = shape_.held_mark_;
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

std::uint64_t FreeHomophones::Run::Anneal(
    std::uint64_t moves, std::uint32_t temperature, Generator& generator,
    std::optional<std::chrono::steady_clock::time_point> deadline, const std::atomic<bool>& stop,
    std::atomic<std::uint64_t>* moves_done, std::uint64_t progress_per_check, bool steady) {
  if (!CanMove()) return moves;
  const std::uint32_t movable = static_cast<std::uint32_t>(movable_.size());
  const std::int64_t high = static_cast<std::int64_t>(temperature) * kDeltaUnitsPerCost *
                            kTemperatureSteps * layout_.repeats;
  const Schedule schedule(high, moves, steady);
  for (std::uint64_t i = 0; i < moves; ++i) {
    if (TimeToEnd(i, moves_done, progress_per_check, stop, deadline)) return i;
    const std::int64_t now = schedule.At(i);
    const std::uint32_t symbol = movable_[generator.Below(movable)];
    const std::uint8_t letter = shape_.proposals_[generator.Below(kProposalSteps)];
    if (letter == letter_[symbol]) continue;
    const std::uint32_t u = generator.Below(kUniformSteps);
    const std::int64_t delta = TryMove(symbol, letter);
    if (metropolis_.Accepts(delta, now, u)) {
      KeepMove(symbol, letter, delta);
    } else {
      letter_[symbol] = moved_from_;
    }
  }
  return moves;
}

void FreeHomophones::Run::Polish(const std::vector<bool>* only) {
  for (int pass = 0; pass < kPolishPasses; ++pass) {
    bool improved = false;
    for (const std::uint32_t symbol : movable_) {
      if (only && !(*only)[symbol]) continue;
      for (std::uint32_t letter = 0; letter < open_letters_; ++letter) {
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

std::uint32_t FreeHomophones::Run::WindowIndex(std::uint32_t window) const {
  const auto& w = layout_.windows[window];
  std::uint32_t index = letter_[w[first_letter_]];
  for (int k = first_letter_ + 1; k < kLetterOrder; ++k) {
    index = index * letter_count_ + letter_[w[k]];
  }
  return index;
}

// Reads `symbol` as `letter` and returns how the cost changed; the windows'
// new costs wait in new_cost_ for KeepMove, and moved_from_ holds the letter
// to put back otherwise.
std::int64_t FreeHomophones::Run::TryMove(std::uint32_t symbol, std::uint8_t letter) {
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
  const HomophonePrice& price = shape_.price_;
  const std::int64_t price_before =
      price(places_[from], homophones_[from]) + price(places_[letter], homophones_[letter]);
  const std::int64_t price_after = price(places_[from] - count, homophones_[from] - 1) +
                                   price(places_[letter] + count, homophones_[letter] + 1);
  return delta * kDeltaUnitsPerCost + price_after - price_before;
}

void FreeHomophones::Run::KeepMove(std::uint32_t symbol, std::uint8_t letter, std::int64_t delta) {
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

// The windows' costs, the letters' places and homophones and the whole cost,
// from the reading.
void FreeHomophones::Run::Rewrite() {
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
  cost_ = ngrams * kDeltaUnitsPerCost;
  for (std::uint32_t l = 0; l < letter_count_; ++l) {
    cost_ += shape_.price_(places_[l], homophones_[l]);
  }
}

}  // namespace homofon::attack
