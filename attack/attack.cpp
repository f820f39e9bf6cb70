// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/attack.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <new>

#include "attack/model/scoring_model.h"

namespace homofon::attack {

namespace {

std::vector<int> CribRows(TextView crib, const Alphabet& alphabet, bool& in_alphabet) {
  std::vector<int> rows;
  in_alphabet = true;
  for (const char32_t c : crib) {
    int found = 0;
    for (int row = 1; row <= kSymbolRows && found == 0; ++row) {
      if (alphabet[row] == TextView(&c, 1)) found = row;
    }
    if (found == 0) {
      in_alphabet = false;
      continue;
    }
    rows.push_back(found - 1);
  }
  return rows;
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

SearchEffort EffortFor(EffortLevel level, std::size_t groups) {
  // A move costs time in proportion to how often its codes occur, and a
  // longer text needs fewer moves to settle: past 1,000 characters the runs
  // get shorter in proportion, so that time stays about the same.
  constexpr std::uint32_t kStartTemperature = 150;
  const std::uint64_t scale = std::clamp<std::uint64_t>(groups, 1000, kSearchedGroups);
  const auto moves = [&](std::uint64_t at_most) {
    return std::max<std::uint64_t>(at_most * 1000 / scale, 50'000);
  };
  switch (level) {
    case EffortLevel::kQuick:
      return {4, moves(300'000), kStartTemperature};
    case EffortLevel::kNormal:
      return {8, moves(600'000), kStartTemperature};
    case EffortLevel::kThorough:
      return {32, moves(1'200'000), kStartTemperature};
  }
  return {};
}

std::uint64_t PlannedMoves(const AttackOptions& options, const CipherText& text) {
  if (options.effort.budget) return 0;
  const SearchEffort effort =
      EffortFor(options.effort.level, text.Groups() / CountCodeWindows(text).repeats);
  return effort.restarts * effort.moves_per_restart;
}

CodeTable CodeTableOf(const CipherText& text, const std::vector<int>& row_of_code) {
  CodeTable table;  // every entry an empty text
  std::array<int, kSymbolRows + 1> filled{};
  for (std::size_t code = 0; code < text.codes.size() && code < row_of_code.size(); ++code) {
    const int row = row_of_code[code];
    // The search gives every symbol three codes at most; one more would be
    // no key, and is left out rather than overwrite another.
    if (row < 1 || row > kSymbolRows || filled[row] == kCodeColumns) continue;
    table[row][++filled[row]] = text.codes[code];
  }
  return table;
}

namespace {

Expected<AttackOutcome> Attack(const CipherText& text, const LanguageModel& model,
                               const Alphabet& alphabet, const AttackOptions& options) {
  const ScoringModel scoring(model, alphabet);
  AttackOutcome outcome;

  outcome.characters_needed = model.characters_needed;
  SearchSettings settings;
  settings.seed = options.seed;
  settings.threads = options.threads;
  // A text given k times over needs the moves of one copy, its windows being
  // scored once for all their places.
  const CodeWindows windows = CountCodeWindows(text);
  settings.effort = EffortFor(options.effort.level, text.Groups() / windows.repeats);
  settings.time_budget = options.effort.budget;
  settings.crib = CribRows(options.crib, alphabet, outcome.crib_in_alphabet);
  settings.fixed = options.fixed;
  settings.moves_done = options.moves_done;
  settings.seams = options.seams;
  // No reading of a text with too few different windows of codes can be
  // told from another, whatever the search finds: that needs no search,
  // unless a crib is to be placed in it.
  if (settings.crib.empty() && windows.distinct < kFewestWindows) {
    if (Expected<void> fixable = CheckFixedCodes(settings.fixed, text.codes.size()); !fixable) {
      return tl::unexpected(fixable.error());
    }
    std::vector<int>& rows = outcome.search.row_of_code;
    rows = FrequencyRankReading(text, scoring);
    std::vector<bool> held(rows.size(), false);
    for (const auto& [code, row] : settings.fixed) {
      // Onto its row in the place of a code there that is not held, so that
      // no row has more than three.
      const auto other = std::find_if(rows.begin(), rows.end(), [&](int r) {
        return r == row && !held[static_cast<std::size_t>(&r - rows.data())];
      });
      if (rows[code] != row && other != rows.end()) *other = rows[code];
      rows[code] = row;
      held[code] = true;
    }
  } else {
    Expected<SearchResult> search = SearchReading(text, scoring, settings);
    if (!search) return tl::unexpected(search.error());
    outcome.search = std::move(*search);
  }

  outcome.code_table = CodeTableOf(text, outcome.search.row_of_code);

  outcome.evidence = GatherEvidence(text, scoring, outcome.search.row_of_code, kSearchedGroups);
  outcome.evidence.characters_needed = outcome.characters_needed;
  if (!outcome.search.agreement.empty()) outcome.evidence.agreement = outcome.search.agreement[0];
  const Verdict verdict = Judge(outcome.evidence);
  outcome.confidence = verdict.confidence;
  outcome.reason = verdict.reason;
  return outcome;
}

}  // namespace

Expected<AttackOutcome> RunAttack(const CipherText& text, const LanguageModel& model,
                                  const Alphabet& alphabet, const AttackOptions& options) {
  try {
    return Attack(text, model, alphabet, options);
  } catch (const std::bad_alloc&) {
    return Fail(ErrorKind::kSystem, "there is not enough memory for the attack");
  }
}

}  // namespace homofon::attack
