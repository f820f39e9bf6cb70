// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/free_attack.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "attack/free_search.h"

namespace homofon::attack {

namespace {

// The symbols the search reads, and of them those it may move.
std::size_t SearchedSymbols(const SymbolText& text) { return FreeSearchedSymbols(text); }

FreeSearchEffort FreeEffortFor(EffortLevel level, const SymbolText& text) {
  constexpr std::uint32_t kStartTemperature = 150;
  constexpr std::uint32_t kFineTemperature = 50;
  const std::uint64_t symbols = std::max<std::size_t>(text.symbols.size(), 1);
  // A text given k times over is searched as one copy: its windows are
  // scored once for all their places.
  const std::uint64_t length = std::max<std::size_t>(SearchedSymbols(text) / FreeRepeats(text), 1);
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
  // right valley; twelve readings exchanged on a ladder of temperatures,
  // sharing a run's moves, find it more often for the time they take
  // (bench/general_attack_bench: 200 letters of 54 symbols).
  unsigned replicas = 1;
  if (per_million >= 200'000) {
    replicas = 12;
    per_symbol = 36'000;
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
    return FreeSearchEffort{bounded,           agreeing,         per_run,
                            kStartTemperature, kFineTemperature, replicas};
  };
  switch (level) {
    case EffortLevel::kQuick:
      return effort(16, 2, 1);
    case EffortLevel::kNormal:
      return effort(64, 2, 2);
    case EffortLevel::kThorough:
      return effort(256, 3, 4);
  }
  return {};
}

// What the reading scores, over the windows the search read.
ReadingEvidence GatherFreeEvidence(const SymbolText& text, const LetterModel& model,
                                   const std::vector<int>& letters) {
  ReadingEvidence evidence;
  evidence.characters = static_cast<std::size_t>(text.total);
  evidence.window_length = kLetterOrder;
  evidence.expected_bits_per_character =
      static_cast<double>(model.expected_cost) / 256.0 / kLetterCostScale;
  if (text.stretches.empty()) return evidence;
  const std::vector<std::uint32_t>& stretch = text.stretches[0];
  const std::size_t length = SearchedSymbols(text);
  const std::uint32_t count = static_cast<std::uint32_t>(model.LetterCount());
  const double most = 2 * evidence.expected_bits_per_character * kLetterCostScale;
  std::unordered_set<std::uint32_t> windows;
  std::uint64_t cost = 0;
  std::size_t places = 0;
  std::size_t explained = 0;
  for (std::size_t start = 0; start + kLetterOrder <= length; ++start) {
    std::uint32_t index = 0;
    for (int k = 0; k < kLetterOrder; ++k) {
      index = index * count + static_cast<std::uint32_t>(letters[stretch[start + k]]);
    }
    windows.insert(index);
    const std::uint8_t place_cost = model.costs[index];
    cost += place_cost;
    explained += place_cost <= most;
    ++places;
  }
  evidence.distinct_windows = windows.size();
  evidence.bits_per_character = static_cast<double>(cost) / kLetterCostScale /
                                static_cast<double>(std::max<std::size_t>(places, 1));
  evidence.explained =
      places == 0 ? 0 : static_cast<double>(explained) / static_cast<double>(places);
  return evidence;
}

// Past one symbol in two and a half places no reading can be told from
// another: a symbol seen once or twice may be any letter that fits its
// neighbours (bench/verdict_set). The counts tell it before any search.
bool TooFewPlaces(const SymbolText& text) {
  if (text.stretches.empty()) return true;
  std::vector<bool> seen(text.symbols.size(), false);
  std::size_t distinct = 0;
  const std::size_t searched = SearchedSymbols(text);
  for (std::size_t i = 0; i < searched; ++i) {
    const std::uint32_t symbol = text.stretches[0][i];
    distinct += !seen[symbol];
    seen[symbol] = true;
  }
  return searched * 2 < distinct * 5 || searched < kLetterOrder + kFewestWindows;
}

Expected<FreeAttackOutcome> Attack(const SymbolText& text, const LetterModel& model,
                                   const FreeAttackOptions& options) {
  FreeAttackOutcome outcome;
  // Where the benchmark reads nearly every cipher: four places a symbol.
  outcome.characters_needed = std::max<std::size_t>(150, 4 * text.symbols.size());
  const bool too_few_places = TooFewPlaces(text);
  // No reading can then be told from another, whatever the search finds:
  // that needs no search, unless a crib is to be placed in it.
  if (too_few_places && options.crib.empty()) {
    outcome.letter_of_symbol = FrequencyRankLetters(text, model);
    for (const auto& [symbol, letter] : options.fixed) outcome.letter_of_symbol[symbol] = letter;
  } else {
    FreeSearchSettings settings;
    settings.seed = options.seed;
    settings.threads = options.threads;
    settings.effort = FreeEffortFor(options.effort.level, text);
    settings.time_budget = options.effort.budget;
    settings.crib = options.crib;
    settings.fixed = options.fixed;
    settings.moves_done = options.moves_done;
    settings.seams = options.seams;
    Expected<FreeSearchResult> search = SearchFreeReading(text, model, settings);
    if (!search) return tl::unexpected(search.error());
    outcome.letter_of_symbol = std::move(search->letter_of_symbol);
    outcome.moves = search->moves;
    outcome.runs = search->runs;
    outcome.crib_placed = search->crib_placed;
    outcome.evidence.agreement = search->agreement;
  }
  const std::optional<double> agreement = outcome.evidence.agreement;
  outcome.evidence = GatherFreeEvidence(text, model, outcome.letter_of_symbol);
  outcome.evidence.agreement = agreement;
  outcome.evidence.characters_needed = outcome.characters_needed;
  const Verdict verdict = too_few_places ? Verdict{Confidence::kTooLittleText, Reason::kShort}
                                         : Judge(outcome.evidence, kLetterVerdictLimits);
  outcome.confidence = verdict.confidence;
  outcome.reason = verdict.reason;
  return outcome;
}

}  // namespace

std::uint64_t PlannedFreeMoves(const FreeAttackOptions& options, const SymbolText& text) {
  if (options.effort.budget) return 0;
  const FreeSearchEffort effort = FreeEffortFor(options.effort.level, text);
  return effort.most_runs * effort.moves_per_run;
}

Expected<FreeAttackOutcome> RunFreeAttack(const SymbolText& text, const LetterModel& model,
                                          const FreeAttackOptions& options) {
  try {
    return Attack(text, model, options);
  } catch (const std::bad_alloc&) {
    return Fail(ErrorKind::kSystem, "there is not enough memory for the attack");
  }
}

}  // namespace homofon::attack
