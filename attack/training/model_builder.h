// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "attack/model/model_container.h"
#include "core/error/error.h"
#include "core/text/text.h"

// A model of any language from any text, as homofon-cli model build makes
// one: the same folding, smoothing and file as the models the build makes,
// fed the text a piece at a time, so that a corpus of gigabytes is never
// held: a letter model keeps the counts of its 5-grams, and of the text only
// what it scores its held-out figure on.
namespace homofon::attack {

// The fewest letters a model is trained on: fewer give a table of chance.
inline constexpr std::uint64_t kFewestTrainingLetters = 20'000;
// The held-out letters scored, at most; the rest of the held-out passages
// are left out of training all the same.
inline constexpr std::size_t kMostScoredLetters = std::size_t{4} << 20;
// The characters a model of Homofon text trains on, at most: its training
// holds them, a byte each.
inline constexpr std::size_t kMostTextCharacters = std::size_t{256} << 20;

// The letters of a text whose language's letters are not given: each letter
// (IsLetter) that makes one in twenty thousand of the text's letters or more
// (a Latin letter with a mark whose bare letter is among them, one in five
// hundred), by its capital, in code point order, the most frequent
// kMaxLanguageLetters of them at most.
class LetterCensus {
 public:
  void Feed(TextView text);
  std::vector<CasePair> Letters() const;

 private:
  std::vector<std::uint64_t> low_;  // by code point below 0x2000
  std::vector<std::pair<char32_t, std::uint64_t>> high_;
  std::uint64_t letters_ = 0;
};

struct ModelPlan {
  ModelKind kind = ModelKind::kLetters;
  LanguageFacts language;          // its letters already known (given, or a census's)
  std::vector<char32_t> alphabet;  // kHomofonText: the key's alphabet
};

struct BuildFigures {
  std::uint64_t passages = 0;  // distinct ones, trained on or held out
  std::uint64_t held_out = 0;
  std::uint64_t repeats = 0;
  std::uint64_t trained = 0;  // letters (or characters) trained on
  bool text_cut = false;      // Homofon text past kMostTextCharacters, left out
  double held_out_bits = 0;   // a letter (or character) of held-out text
};

struct BuiltModel {
  std::string bytes;  // the model file
  BuildFigures figures;
};

// Splits text into passages (ended by a blank line, a line of a single "%",
// the end of an input, or every 4,096 characters), counts each distinct
// passage once (among the first four million), holds out every tenth, and
// trains on the rest.
class ModelBuilder {
 public:
  // The error (kUsage) says why the plan cannot be a model: its letters
  // (fewer than two, more than kMaxLanguageLetters, a space among them).
  static Expected<std::unique_ptr<ModelBuilder>> Start(const ModelPlan& plan);
  virtual ~ModelBuilder() = default;

  // The next characters of the text, in pieces of any size.
  void Feed(TextView text);
  // An input has ended: its last passage ends here.
  void EndInput();
  // The model; the error (kInput) says the text had too few letters.
  virtual Expected<BuiltModel> Finish() = 0;

 protected:
  explicit ModelBuilder(const ModelPlan& plan) : plan_(plan) {}
  // The passage as the model takes it (folded to its letters); empty when it
  // holds nothing the model would take. Repeats are told by this form.
  virtual Text Prepare(const Text& passage) const = 0;
  // A distinct prepared passage, to be trained on or (when `held_out`)
  // scored.
  virtual void Take(const Text& prepared, bool held_out) = 0;

  ModelPlan plan_;
  BuildFigures figures_;

 private:
  void EndLine();
  void EndPassage();
  bool SeenBefore(const Text& passage);

  Text line_;
  Text passage_;
  std::vector<std::uint64_t> seen_;  // hashes of distinct passages, open addressing
  std::size_t seen_count_ = 0;
};

}  // namespace homofon::attack
