// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "attack/model/letter_model.h"
#include "core/text/text.h"

// How make_letter_model turns text into letter models. Build-time only: the
// programs read the models it writes and never train one.
namespace homofon::attack {

// The letters whose capitals are `capitals`, in that order, each with its
// small letter: the language's letters as its models keep them.
std::vector<CasePair> LettersWithCase(TextView capitals);

// The bare letters of a small Latin letter with a mark (Latin-1 and
// Extended-A, from ß on): "e" for é, "ss" for ß; empty for any other
// character.
std::string_view BareLetters(char32_t small);

// The letters a model of `plain` numbers: the language's capitals, and the
// space last in kLettersAndSpace.
std::vector<char32_t> ModelLetters(const LanguageFacts& language, PlainForm plain);

// What a letter model is trained from, gathered a letter at a time so that
// no training text need be held: how often each letter and each 5-gram
// occurs in the sequence of letters pushed.
class LetterCounts {
 public:
  explicit LetterCounts(std::size_t radix);
  void push_back(std::uint8_t letter);
  bool empty() const { return size_ == 0; }
  std::uint64_t size() const { return size_; }
  const std::vector<std::uint64_t>& Letters() const { return letters_; }
  // Entry (((a L + b) L + c) L + d) L + e: how often e follows a b c d.
  const std::vector<std::uint32_t>& FiveGrams() const { return five_grams_; }

 private:
  std::size_t radix_;
  std::size_t top_;
  std::size_t index_ = 0;
  std::uint64_t size_ = 0;
  std::vector<std::uint64_t> letters_;
  std::vector<std::uint32_t> five_grams_;
};

LetterCounts CountLetters(std::size_t radix, const std::vector<std::uint8_t>& sequence);

// How a letter that a language lacks is written in its letters when the bare
// letter will not do: ä as AE in German.
struct Spelling {
  char32_t small = 0;
  Text letters;
};

// Text as someone enciphering it would write it in a language's letters
// (capitals; a space among them is ignored): letters upper case, a letter
// the language lacks as its spelling or, for a Latin letter with a mark, as
// its bare letter (é as E in English), apostrophes dropped (DONT, not DON
// T), every other run of characters one space, none at either end.
class LetterFolder {
 public:
  explicit LetterFolder(const std::vector<char32_t>& letters, std::vector<Spelling> spellings = {});
  Text Fold(TextView text) const;

 private:
  char32_t CapitalOf(char32_t small) const;  // 0 for none

  // The capital by small letter, for the alphabets below Hebrew; the rest's
  // pairs beside.
  std::array<char32_t, 0x590> capital_of_;
  std::vector<CasePair> others_;
  std::vector<Spelling> spellings_;
};

// LetterFolder(letters).Fold(text).
Text FoldToLetters(TextView text, const std::vector<char32_t>& letters);

// Appends folded text (FoldToLetters) to `sequence` as the numbers of the
// model's `letters`; spaces are dropped when the letters have none. Texts
// appended one after another are joined by a space when there is one.
void AppendLetters(TextView folded, const std::vector<char32_t>& letters,
                   std::vector<std::uint8_t>& sequence);
void AppendLetters(TextView folded, const std::vector<char32_t>& letters, LetterCounts& sequence);

// The model from a training sequence (AppendLetters): interpolated
// Kneser-Ney over 1- to 5-grams, three discounts per order (for n-grams
// seen once, twice, and more often). A letter
// that never followed a context costs its back-off cost plus the context's
// penalty, which is what the file keeps in place of it. `held_out` (not
// trained on) gives expected_cost. The sequences number ModelLetters.
LetterModel TrainLetterModel(const LanguageFacts& language, PlainForm plain,
                             const std::vector<std::uint8_t>& training,
                             const std::vector<std::uint8_t>& held_out);
// The same from the counts of the sequence.
LetterModel TrainLetterModel(const LanguageFacts& language, PlainForm plain,
                             const LetterCounts& counts, const std::vector<std::uint8_t>& held_out);

// The mean cost of the letters of `sequence` from the fifth on, each after
// the four before it, in 1/256 of a cost unit; 0 for a shorter sequence.
std::uint32_t MeanLetterCost(const LetterModel& model, const std::vector<std::uint8_t>& sequence);

}  // namespace homofon::attack
