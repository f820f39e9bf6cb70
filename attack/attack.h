// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "attack/input/cipher.h"
#include "attack/model/language_model.h"
#include "attack/model/letter_model.h"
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
  SearchResult search;  // its reading: by cipher symbol, the plaintext symbol from 0
  ReadingEvidence evidence;  // what the verdict was drawn from, the score among it
  Verdict verdict;
  std::size_t characters_needed = 0;  // about how much text the attack needs
};

// The key that `reading` (by code number, the alphabet row less one each
// code is read as) stands for: each of the text's codes in its row, the
// columns filled in order of the codes' numbers; codes the text does not
// hold are left empty. Decode reads the whole text with it, however long,
// as it reads it with the right key.
CodeTable CodeTableOf(const Cipher& cipher, const std::vector<int>& reading);

// Attacks Homofon text, whose key has `alphabet`, with the language `model`.
Expected<AttackOutcome> RunAttack(const Cipher& cipher, const LanguageModel& model,
                                  const Alphabet& alphabet, const SearchSettings& settings);
// Attacks a cipher of free homophones with the letter model `model`.
Expected<AttackOutcome> RunAttack(const Cipher& cipher, const LetterModel& model,
                                  const SearchSettings& settings);

}  // namespace homofon::attack
