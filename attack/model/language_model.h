// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "attack/model/letter_model.h"
#include "attack/model/model_container.h"
#include "core/error/error.h"

namespace homofon::attack {

// A language as the attack on Homofon text scores it, built from plain text
// by make_language_model and kept in a model file (model_container.h) of the
// kind kHomofonText beside the programs.
//
// The model knows a fixed set of characters, numbered from 1 (0 is the end
// of a line, C + 1 any character it does not know). Two tables give the cost
// of a character after the ones before it, as -log2 of its probability times
// kCostScale, rounded and capped at 255:
// - the folded table looks at four characters with case, digits and marks
//   folded into a few classes (what words look like);
// - the full table looks at three whole characters (case and marks);
// - where the classes are few enough, a folded table of five classes, a
//   letter model over them, which tells words apart far better than four
//   do, and which the search then scores with in the folded table's place.
// Costs are small integers, so a score is integer arithmetic, the same on
// every platform.
struct LanguageModel {
  LanguageFacts language;
  std::vector<char32_t> characters;  // characters 1 to C, in that order: the alphabet
  // About how many characters the attack needs to read nine texts in ten of
  // the language nearly whole, as its benchmark found (bench/attack_strength).
  std::uint32_t characters_needed = 0;
  std::uint32_t class_count = 0;  // K, the folded classes
  // By model character, 0 to C + 1: its folded class, below K.
  std::vector<std::uint8_t> class_of;
  // By model character, 0 to C + 1: how often it occurs in the training text.
  std::vector<std::uint32_t> counts;
  std::uint32_t training_characters = 0;
  // The mean cost per character of held-out text (not trained on), in
  // 1/256 of a cost unit, for each table: what real text scores.
  std::uint32_t expected_folded_cost = 0;
  std::uint32_t expected_full_cost = 0;
  // K^4 costs; entry ((a K + b) K + c) K + d is the cost of class d after a b c.
  std::vector<std::uint8_t> folded_costs;
  // R^3 costs, R = C + 2; entry (a R + b) R + c is the cost of character c after a b.
  std::vector<std::uint8_t> full_costs;
  // The folded table of five: a letter model whose letters are the classes
  // (its costs empty where there is none). Its costs are in its own units,
  // sixteenths of a bit.
  LetterModel folded_five;

  bool HasFoldedFive() const { return !folded_five.costs.empty(); }

  std::size_t Radix() const { return characters.size() + 2; }
};

// Cost units per bit of -log2 probability.
inline constexpr int kCostScale = 10;
inline constexpr int kFoldedOrder = 4;
inline constexpr int kFullOrder = 3;

// The model as a file. Its figures, in this order: "characters-needed",
// "trained-characters", "folded-classes" (K), "held-out-folded-cost",
// "held-out-full-cost"; its sections: "classes" (C + 2 bytes),
// "counts" (C + 2 u32), "folded-costs" (K^4 bytes), "full-costs" (R^3 bytes),
// and where there is one, "folded-five": the letter model of the classes as
// a model file of its own.
std::string SerializeModel(const LanguageModel& model);
// The model in `bytes`; the error (kSystem: the program's own file is
// damaged) says what is wrong with it, in words that follow the file's name.
Expected<LanguageModel> ParseModel(std::string_view bytes);

}  // namespace homofon::attack
