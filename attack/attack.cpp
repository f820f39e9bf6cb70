// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/attack.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <new>

#include "attack/exact_homophones.h"
#include "attack/free_homophones.h"
#include "attack/model/scoring_model.h"
#include "core/text/text.h"

namespace homofon::attack {

namespace {

// About how many characters the attack needs to read nine texts in ten
// nearly whole, by the benchmark (bench/attack_strength).
std::size_t CharactersNeeded(std::string_view language) { return language == "en" ? 300 : 600; }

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
  return outcome;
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

Expected<AttackOutcome> RunAttack(const Cipher& cipher, const LanguageModel& model,
                                  const Alphabet& alphabet, const SearchSettings& settings) {
  return Catching([&] {
    const ScoringModel scoring(model, alphabet);
    return Attack(cipher, scoring, settings, kSearchedGroups, kGroupVerdictLimits,
                  CharactersNeeded(model.language));
  });
}

Expected<AttackOutcome> RunAttack(const Cipher& cipher, const LetterModel& model,
                                  const SearchSettings& settings) {
  return Catching([&] {
    // Where the benchmark reads nearly every cipher: four places a symbol.
    return Attack(cipher, model, settings, FreeSearchedSymbols(cipher), kLetterVerdictLimits,
                  std::max<std::size_t>(150, 4 * cipher.symbols.size()));
  });
}

}  // namespace homofon::attack
