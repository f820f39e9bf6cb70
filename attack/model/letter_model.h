// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "attack/model/model_container.h"
#include "core/error/error.h"

namespace homofon::attack {

// What the plaintext of a cipher of free homophones is written in: the
// language's letters, case folded, or those and the space.
enum class PlainForm { kLetters, kLettersAndSpace };

// A language as the search for free homophones scores it: the cost of a
// letter after the four before it, over the language's letters alone, or
// those and the space. Kept in a model file (model_container.h) of the kind
// kLetters or kLettersAndSpace.
//
// Costs are -log2 of the letter's probability times kLetterCostScale,
// rounded and capped at 255: a score is integer arithmetic, the same on
// every platform.
struct LetterModel {
  // Its letters with their case pairs, in the order of `letters`.
  LanguageFacts language;
  PlainForm plain = PlainForm::kLetters;
  // The language's letters' capitals, numbered from 0 in this order; the
  // space, when the form has one, is the last.
  std::vector<char32_t> letters;
  // By letter: how often it occurs in the training text.
  std::vector<std::uint64_t> counts;
  // The mean cost per letter of held-out text (not trained on), in 1/256 of
  // a cost unit: what real text scores.
  std::uint32_t expected_cost = 0;
  // L^5 costs, L the letters: entry (((a L + b) L + c) L + d) L + e is the
  // cost of e after a b c d. Held whole in memory; the file keeps it
  // compactly.
  std::vector<std::uint8_t> costs;
  // How the file keeps `costs` compactly: L^4 costs of e after b c d, and by
  // context a b c d a penalty, so that most entries of `costs` are
  // back_off_costs[b c d e] + back_off_penalties[a b c d] (capped at 255) and
  // the file lists only the others. Made by the model's training and read
  // back from the file; empty in a model made otherwise, whose file then
  // backs off to the cheapest entry of each b c d e.
  std::vector<std::uint8_t> back_off_costs;
  std::vector<std::uint8_t> back_off_penalties;
  // L^4 costs: entry ((a L + b) L + c) L + d is the cost of d after a b c,
  // from how often 4-grams occur (the back-off counts, as Kneser-Ney does,
  // how many letters an n-gram follows instead). Its valleys are wider than
  // the whole table's, so the search starts its runs on it.
  std::vector<std::uint8_t> coarse_costs;

  std::size_t LetterCount() const { return letters.size(); }
};

inline constexpr int kLetterOrder = 5;
// Cost units per bit.
inline constexpr int kLetterCostScale = 16;

// The number of `c` among the model's letters, case folded by the
// language's own case pairs (a and A, ą and Ą are one letter); -1 for a
// character that is none of them.
int LetterIndex(const LetterModel& model, char32_t c);

// The model kind of the plain form, and the form of a letter model's kind.
ModelKind LetterModelKind(PlainForm plain);

// The model as a file. Its figure: "held-out-cost" (expected_cost); its
// sections, in this order: "counts" (L u64), "back-off-costs",
// "back-off-penalties" and "coarse-costs" (L^4 bytes each), "own-entries"
// (the gaps between the indexes of the entries the back-off does not give,
// Varint) and "own-costs" (theirs, a byte each). `language.letters` must be
// `letters` without the space, with their small letters.
std::string SerializeLetterModel(const LetterModel& model);
// The model in `bytes`; the error (kSystem) says what is wrong with it, in
// words that follow the file's name.
Expected<LetterModel> ParseLetterModel(std::string_view bytes);

}  // namespace homofon::attack
