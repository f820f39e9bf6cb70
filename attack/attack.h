// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "attack/input/cipher.h"
#include "attack/model/language_model.h"
#include "attack/model/letter_model.h"
#include "attack/model/scoring_model.h"
#include "attack/search.h"
#include "attack/verdict.h"
#include "core/key/code_tables.h"

// Reading a cipher without its key: the whole attack as homofon-cli and the
// benchmarks run it, one pipeline for every form: what needs no search, the
// search, the evidence and the verdict.
namespace homofon::attack {

// --effort: "quick", "normal", "thorough", or a time budget ("30s", "2m",
// "500ms").
std::optional<Effort> ParseEffort(std::string_view text);

struct AttackOutcome {
  SearchResult search;       // its reading: by cipher symbol, the plaintext symbol from 0 or kNull
  ReadingEvidence evidence;  // what the verdict was drawn from, the score among it
  Verdict verdict;
  std::size_t characters_needed = 0;  // about how much text the attack needs
  // By search.alternatives: what each scores.
  std::vector<ReadingEvidence> alternative_evidence;
};

// The key that `reading` (by code number, the alphabet row less one each
// code is read as) stands for: each of the text's codes in its row, the
// columns filled in order of the codes' numbers; codes the text does not
// hold are left empty. Decode reads the whole text with it, however long,
// as it reads it with the right key.
CodeTable CodeTableOf(const Cipher& cipher, const std::vector<int>& reading);

// What `reading` (by cipher symbol, as a search's) scores, over the symbols
// the attack reads: the evidence of a verdict without the runs' agreement.
ReadingEvidence ScoreReading(const Cipher& cipher, const ScoringModel& model,
                             const std::vector<int>& reading);
ReadingEvidence ScoreReading(const Cipher& cipher, const LetterModel& model,
                             const std::vector<int>& reading);

// Attacks Homofon text, whose key has `alphabet`, with the language `model`.
Expected<AttackOutcome> RunAttack(const Cipher& cipher, const LanguageModel& model,
                                  const Alphabet& alphabet, const SearchSettings& settings);
// Attacks a cipher of free homophones with the letter model `model`. The
// settings' nulls are taken out of the text before the search; with
// `most_nulls`, so are up to that many more, each symbol that fits its
// neighbours worst tried in turn and taken out when the text without it
// reads better by more than the price of its places (kNullPrice), as a
// symbol that stands for no letter breaks the words round it. Nulls read as
// kNull, and the crib's places count the letters that are left.
Expected<AttackOutcome> RunAttack(const Cipher& cipher, const LetterModel& model,
                                  const SearchSettings& settings);

// What a null costs a place, in multiples of the bits a letter of the
// language costs on average: a letter's symbol taken out of the text saves
// about that much and breaks the windows round it, which costs more unless
// it was no letter; on synthetic ciphers without nulls (408 letters, 54
// symbols) the best of such symbols saved up to 2.6 times that a place
// (bench/general_attack_bench --nulls 3), and true nulls 6 to 12 times.
inline constexpr double kNullPrice = 4.0;
// A symbol of fewer places than this in the text the attack reads is never
// taken for a null: one seen twice may be any rare letter, and reads as
// well without the text round it.
inline constexpr std::size_t kFewestNullPlaces = 4;

}  // namespace homofon::attack
