// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "attack/input/cipher_text.h"
#include "attack/model/language_model.h"
#include "attack/search.h"
#include "attack/verdict.h"
#include "core/key/code_tables.h"

// Reading Homofon text without its key: the whole attack as homofon-cli and
// the benchmark run it.
namespace homofon::attack {

enum class EffortLevel { kQuick, kNormal, kThorough };

// --effort: a level, or a time budget ("30s", "2m", "500ms") within which
// runs of the normal length go on one after another.
struct Effort {
  EffortLevel level = EffortLevel::kNormal;
  std::optional<std::chrono::milliseconds> budget;
};
std::optional<Effort> ParseEffort(std::string_view text);

struct AttackOptions {
  std::uint64_t seed = 1;
  unsigned threads = 1;
  Effort effort;
  Text crib;  // empty for none
  // Codes held on a row of the alphabet: (code number, row 1 to 94), see
  // SearchSettings::fixed.
  std::vector<std::pair<std::uint16_t, int>> fixed;
  std::atomic<std::uint64_t>* moves_done = nullptr;
  SearchSeams seams;  // tests' own, see SearchSeams
};

struct AttackOutcome {
  SearchResult search;
  // The key that the reading stands for (see CodeTableOf): decode reads the
  // whole text with it, however long, as it reads it with the right key.
  CodeTable code_table;
  ReadingEvidence evidence;  // what the verdict was drawn from, the score among it
  Confidence confidence = Confidence::kProbablyWrong;
  Reason reason = Reason::kNone;  // why the confidence is what it is
  std::size_t characters_needed = 0;
  bool crib_in_alphabet = true;
};

// The moves one run makes and the runs there are, for a text of `groups`
// groups.
SearchEffort EffortFor(EffortLevel level, std::size_t groups);

// The search's total number of moves for the options on `text`, for a
// progress display; 0 when a time budget rules instead.
std::uint64_t PlannedMoves(const AttackOptions& options, const CipherText& text);

// The key that `row_of_code` (by code number, the alphabet row each code is
// read as) stands for: each of the text's codes in its row, the columns
// filled in order of the codes' numbers; codes the text does not hold are
// left empty.
CodeTable CodeTableOf(const CipherText& text, const std::vector<int>& row_of_code);

// Attacks `text`, whose key has `alphabet`, with the language `model`. The
// error (kSystem) is the system's failure: memory or threads.
Expected<AttackOutcome> RunAttack(const CipherText& text, const LanguageModel& model,
                                  const Alphabet& alphabet, const AttackOptions& options);

}  // namespace homofon::attack
