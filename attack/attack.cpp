// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/attack.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <new>

#include "attack/exact_homophones.h"
#include "attack/free_homophones.h"
#include "attack/input/without_symbols.h"
#include "attack/model/exact_log.h"
#include "attack/model/scoring_model.h"
#include "core/text/text.h"

namespace homofon::attack {

namespace {

// The symbols that fit worst that are tried as nulls in each round.
constexpr std::size_t kNullCandidates = 6;

// The one pipeline: a text that no reading could be told apart in is read
// without a search (unless a crib is to be placed in it) and is too little
// text whatever the search would find; otherwise the search, the evidence
// over the `searched` symbols it read, and the verdict by the form's limits.
template <class Model>
Expected<AttackOutcome> Attack(const Cipher& cipher, const Model& model,
                               const SearchSettings& settings, std::size_t searched,
                               const VerdictLimits& limits, std::size_t characters_needed) {
  AttackOutcome outcome;
  outcome.characters_needed = characters_needed;
  const bool hopeless = Hopeless(cipher, model);
  if (hopeless && settings.crib.empty()) {
    outcome.search.reading = UnsearchedReading(cipher, model, settings);
  } else {
    Expected<SearchResult> search = Search(cipher, model, settings);
    if (!search) return tl::unexpected(search.error());
    outcome.search = std::move(*search);
  }
  outcome.evidence = GatherEvidence(cipher, model, outcome.search.reading, searched);
  outcome.evidence.agreement = outcome.search.agreement;
  outcome.evidence.characters_needed = characters_needed;
  outcome.verdict = hopeless ? Verdict{Confidence::kTooLittleText, Reason::kShort}
                             : Judge(outcome.evidence, limits);
  for (const std::vector<int>& other : outcome.search.alternatives) {
    outcome.alternative_evidence.push_back(GatherEvidence(cipher, model, other, searched));
  }
  return outcome;
}

Expected<AttackOutcome> AttackLetters(const Cipher& cipher, const LetterModel& model,
                                      const SearchSettings& settings) {
  // Where the benchmark reads nearly every cipher: four places a symbol.
  return Attack(cipher, model, settings, FreeSearchedSymbols(cipher), kLetterVerdictLimits,
                std::max<std::size_t>(150, 4 * cipher.symbols.size()));
}

// What a reading of a cipher of free homophones costs in bits over the
// searched start, as the search counts it: the windows of five letters, and
// each letter's price for its homophones.
double ReadingBits(const Cipher& cipher, const LetterModel& model,
                   const std::vector<int>& reading) {
  if (cipher.stretches.empty()) return 0;
  const std::vector<std::uint32_t>& stretch = cipher.stretches[0];
  const std::size_t length = std::min(FreeSearchedSymbols(cipher), stretch.size());
  const auto letters = static_cast<std::uint32_t>(model.LetterCount());
  std::uint64_t cost = 0;
  for (std::size_t start = 0; start + kLetterOrder <= length; ++start) {
    std::uint32_t index = 0;
    for (int k = 0; k < kLetterOrder; ++k) {
      index = index * letters + static_cast<std::uint32_t>(reading[stretch[start + k]]);
    }
    cost += model.costs[index];
  }
  std::vector<std::uint64_t> places(letters, 0);
  std::vector<std::uint64_t> homophones(letters, 0);
  std::vector<bool> seen(cipher.symbols.size(), false);
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint32_t symbol = stretch[i];
    const auto letter = static_cast<std::size_t>(reading[symbol]);
    ++places[letter];
    if (!seen[symbol]) ++homophones[letter];
    seen[symbol] = true;
  }
  double bits = static_cast<double>(cost) / kLetterCostScale;
  for (std::size_t l = 0; l < letters; ++l) {
    if (homophones[l] > 1)
      bits += static_cast<double>(places[l]) * ExactLog2(static_cast<double>(homophones[l]));
  }
  return bits;
}

// The symbols of `cipher` whose places `reading` fits worst: by the mean
// cost of the windows round each of their places, the worst first, at most
// `wanted` of those standing kFewestNullPlaces times or more in the searched
// start and not marked in `keep`.
std::vector<std::uint32_t> WorstFitting(const Cipher& cipher, const LetterModel& model,
                                        const std::vector<int>& reading,
                                        const std::vector<bool>& keep, std::size_t wanted) {
  if (cipher.stretches.empty()) return {};
  const std::vector<std::uint32_t>& stretch = cipher.stretches[0];
  const std::size_t length = std::min(FreeSearchedSymbols(cipher), stretch.size());
  const auto letters = static_cast<std::uint32_t>(model.LetterCount());
  std::vector<std::uint64_t> near(cipher.symbols.size(), 0);
  std::vector<std::uint64_t> places(cipher.symbols.size(), 0);
  for (std::size_t i = 0; i < length; ++i) ++places[stretch[i]];
  for (std::size_t start = 0; start + kLetterOrder <= length; ++start) {
    std::uint32_t index = 0;
    for (int k = 0; k < kLetterOrder; ++k) {
      index = index * letters + static_cast<std::uint32_t>(reading[stretch[start + k]]);
    }
    for (int k = 0; k < kLetterOrder; ++k) near[stretch[start + k]] += model.costs[index];
  }
  std::vector<std::uint32_t> order;
  for (std::uint32_t s = 0; s < cipher.symbols.size(); ++s) {
    if (places[s] >= kFewestNullPlaces && !(s < keep.size() && keep[s])) order.push_back(s);
  }
  // Compared as near[a] / places[a] > near[b] / places[b], in integers.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return near[a] * places[b] > near[b] * places[a];
  });
  if (order.size() > wanted) order.resize(wanted);
  return order;
}

// A cipher of free homophones with the symbols `null` marks taken out, read,
// and what that costs with the price of the nulls' places.
struct NullTrial {
  std::vector<bool> null;
  AttackOutcome outcome;
  double bits = 0;
};

// The trial's outcome, its nulls read as kNull.
AttackOutcome MarkNulls(NullTrial trial) {
  AttackOutcome outcome = std::move(trial.outcome);
  for (std::size_t s = 0; s < trial.null.size(); ++s) {
    if (!trial.null[s]) continue;
    outcome.search.reading[s] = kNull;
    for (std::vector<int>& other : outcome.search.alternatives) other[s] = kNull;
  }
  return outcome;
}

Expected<NullTrial> TryNulls(const Cipher& cipher, const LetterModel& model,
                             const SearchSettings& settings, std::vector<bool> null) {
  const Cipher without = WithoutSymbols(cipher, null);
  Expected<AttackOutcome> outcome = AttackLetters(without, model, settings);
  if (!outcome) return tl::unexpected(outcome.error());
  NullTrial trial{std::move(null), std::move(*outcome), 0};
  trial.bits = ReadingBits(without, model, trial.outcome.search.reading);
  // The nulls' places that the searched start of the text without them
  // stood among.
  const std::size_t searched = std::min(
      FreeSearchedSymbols(without), without.stretches.empty() ? 0 : without.stretches[0].size());
  std::uint64_t dropped = 0;
  std::size_t left = 0;
  if (!cipher.stretches.empty()) {
    for (const std::uint32_t symbol : cipher.stretches[0]) {
      if (left == searched) break;
      if (trial.null[symbol]) {
        ++dropped;
      } else {
        ++left;
      }
    }
  }
  const double letter_bits = static_cast<double>(model.expected_cost) / 256.0 / kLetterCostScale;
  trial.bits += kNullPrice * letter_bits * static_cast<double>(dropped);
  return trial;
}

Expected<AttackOutcome> AttackWithNulls(const Cipher& cipher, const LetterModel& model,
                                        const SearchSettings& settings) {
  std::vector<bool> null(cipher.symbols.size(), false);
  for (const std::uint32_t symbol : settings.nulls) {
    if (symbol < null.size()) null[symbol] = true;
  }
  if (settings.most_nulls == 0) {
    Expected<NullTrial> held = TryNulls(cipher, model, settings, null);
    if (!held) return tl::unexpected(held.error());
    return MarkNulls(std::move(*held));
  }
  // The text with the nulls held is read as the settings ask (a budget at
  // the normal level); the trials go on from its reading with quick
  // searches (normal ones for a thorough attack), and the search the
  // settings ask for reads the text again once its nulls are chosen, from
  // the best reading the trials found.
  SearchSettings first = settings;
  first.effort.budget.reset();
  first.readings = 1;
  SearchSettings trying = first;
  trying.effort.level =
      settings.effort.level == EffortLevel::kThorough ? EffortLevel::kNormal : EffortLevel::kQuick;

  Expected<NullTrial> best = TryNulls(cipher, model, first, null);
  if (!best) return tl::unexpected(best.error());
  // The symbols that must stay letters: those held on one, and the crib's.
  std::vector<bool> keep(cipher.symbols.size(), false);
  for (const auto& [symbol, letter] : settings.fixed) keep[symbol] = true;
  for (unsigned round = 0; round < settings.most_nulls; ++round) {
    if (settings.interrupt && settings.interrupt->Interrupted()) break;
    const Cipher without = WithoutSymbols(cipher, best->null);
    std::vector<bool> kept = keep;
    for (std::size_t s = 0; s < kept.size(); ++s) kept[s] = kept[s] || best->null[s];
    if (const std::optional<std::uint64_t> at = best->outcome.search.crib_at;
        at && !without.stretches.empty()) {
      for (std::size_t i = 0; i < settings.crib.size() && *at + i < without.stretches[0].size();
           ++i) {
        kept[without.stretches[0][*at + i]] = true;
      }
    }
    // Each candidate is read from the best reading so far, which the text
    // without it reads much as it did: the search settles it in a few runs.
    SearchSettings from_best = trying;
    from_best.start = best->outcome.search.reading;
    std::optional<NullTrial> better;
    for (const std::uint32_t candidate :
         WorstFitting(without, model, best->outcome.search.reading, kept, kNullCandidates)) {
      std::vector<bool> tried = best->null;
      tried[candidate] = true;
      Expected<NullTrial> trial = TryNulls(cipher, model, from_best, std::move(tried));
      if (!trial) return tl::unexpected(trial.error());
      if (trial->bits < (better ? better->bits : best->bits)) better = std::move(*trial);
    }
    if (!better) break;
    *best = std::move(*better);
  }
  // Interrupted: the best reading so far, as it is.
  if (settings.interrupt && settings.interrupt->Interrupted()) return MarkNulls(std::move(*best));
  SearchSettings chosen = settings;
  chosen.start = best->outcome.search.reading;
  Expected<NullTrial> read = TryNulls(cipher, model, chosen, std::move(best->null));
  if (!read) return tl::unexpected(read.error());
  return MarkNulls(std::move(*read));
}

// The one place where an allocation of the pipeline's that fails becomes an
// error.
template <class Run>
Expected<AttackOutcome> Catching(const Run& run) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    return Fail(ErrorKind::kSystem, "there is not enough memory for the attack");
  }
}

}  // namespace

std::optional<Effort> ParseEffort(std::string_view text) {
  if (text == "quick") return Effort{EffortLevel::kQuick, std::nullopt};
  if (text == "normal") return Effort{EffortLevel::kNormal, std::nullopt};
  if (text == "thorough") return Effort{EffortLevel::kThorough, std::nullopt};
  std::uint64_t amount = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), amount);
  if (error != std::errc() || end == text.data() || amount == 0 || amount > 1'000'000) {
    return std::nullopt;
  }
  const std::string_view unit(end, text.data() + text.size() - end);
  std::uint64_t milliseconds = 0;
  if (unit == "ms") {
    milliseconds = amount;
  } else if (unit == "s") {
    milliseconds = amount * 1000;
  } else if (unit == "m" || unit == "min") {
    milliseconds = amount * 60'000;
  } else {
    return std::nullopt;
  }
  return Effort{EffortLevel::kNormal, std::chrono::milliseconds(milliseconds)};
}

CodeTable CodeTableOf(const Cipher& cipher, const std::vector<int>& reading) {
  CodeTable table;  // every entry an empty text
  std::array<int, kSymbolRows + 1> filled{};
  for (std::size_t code = 0; code < cipher.symbols.size() && code < reading.size(); ++code) {
    const int row = reading[code] + 1;
    // The search gives every symbol three codes at most; one more would be
    // no key, and is left out rather than overwrite another.
    if (row < 1 || row > kSymbolRows || filled[row] == kCodeColumns) continue;
    table[row][++filled[row]] = DecodeUtf8(cipher.symbols[code]).value_or(Text{});
  }
  return table;
}

ReadingEvidence ScoreReading(const Cipher& cipher, const ScoringModel& model,
                             const std::vector<int>& reading) {
  return GatherEvidence(cipher, model, reading, kSearchedGroups);
}

ReadingEvidence ScoreReading(const Cipher& cipher, const LetterModel& model,
                             const std::vector<int>& reading) {
  return GatherEvidence(cipher, model, reading, FreeSearchedSymbols(cipher));
}

Expected<AttackOutcome> RunAttack(const Cipher& cipher, const LanguageModel& model,
                                  const Alphabet& alphabet, const SearchSettings& settings) {
  return Catching([&] {
    const ScoringModel scoring(model, alphabet);
    return Attack(cipher, scoring, settings, kSearchedGroups, kGroupVerdictLimits,
                  model.characters_needed);
  });
}

Expected<AttackOutcome> RunAttack(const Cipher& cipher, const LetterModel& model,
                                  const SearchSettings& settings) {
  return Catching([&] {
    if (settings.nulls.empty() && settings.most_nulls == 0) {
      return AttackLetters(cipher, model, settings);
    }
    return AttackWithNulls(cipher, model, settings);
  });
}

}  // namespace homofon::attack
