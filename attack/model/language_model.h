// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error/error.h"

namespace homofon::attack {

// A language as the attack scores it, built from plain text by
// make_language_model and kept in a file of its own beside the programs.
//
// The model knows a fixed set of characters, numbered from 1 (0 is the end
// of a line, C + 1 any character it does not know). Two tables give the cost
// of a character after the ones before it, as -log2 of its probability times
// kCostScale, rounded and capped at 255:
// - the folded table looks at four characters with case, digits and marks
//   folded into a few classes (what words look like);
// - the full table looks at three whole characters (case and marks).
// Costs are small integers, so a score is integer arithmetic, the same on
// every platform.
struct LanguageModel {
  std::string language;              // "pl", "en"
  std::vector<char32_t> characters;  // characters 1 to C, in that order
  std::uint32_t class_count = 0;     // K, the folded classes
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

  std::size_t Radix() const { return characters.size() + 2; }
};

// Cost units per bit of -log2 probability.
inline constexpr int kCostScale = 10;
inline constexpr int kFoldedOrder = 4;
inline constexpr int kFullOrder = 3;

// The model as a file: little-endian fields after a magic string, ending in
// a checksum of everything before it, so that a file cut short or damaged is
// refused rather than read as a model.
std::string SerializeModel(const LanguageModel& model);
// The model in `bytes`; the error (kSystem: the program's own file is
// damaged) says what is wrong with it, in words that follow "the model is".
Expected<LanguageModel> ParseModel(std::string_view bytes);

// The file name of the model of `language` beside the programs.
std::string ModelFileName(std::string_view language);

}  // namespace homofon::attack
