// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "attack/model/letter_model.h"
#include "core/text/text.h"

// How make_letter_model turns text into letter models. Build-time only: the
// programs read the models it writes and never train one.
namespace homofon::attack {

// The letters of `language` ("en", "pl") in the order a model numbers them:
// A-Z, for Polish then ĄĆĘŁŃÓŚŹŻ, and the space last in kLettersAndSpace.
// Empty for a language without letters of its own here.
std::vector<char32_t> LanguageLetters(std::string_view language, PlainForm plain);

// `text` as someone enciphering it would write it in `letters` (upper case,
// no space among them): letters upper case, a Latin letter with a mark the
// language lacks as its bare letter (é as E in English), apostrophes dropped
// (DONT, not DON T), every other run of characters one space, none at either
// end.
Text FoldToLetters(TextView text, const std::vector<char32_t>& letters);

// Appends folded text (FoldToLetters) to `sequence` as the numbers of the
// model's `letters`; spaces are dropped when the letters have none. Texts
// appended one after another are joined by a space when there is one.
void AppendLetters(TextView folded, const std::vector<char32_t>& letters,
                   std::vector<std::uint8_t>& sequence);

// The model from a training sequence (AppendLetters): interpolated
// Kneser-Ney over 1- to 5-grams, three discounts per order (for n-grams
// seen once, twice, and more often). A letter
// that never followed a context costs its back-off cost plus the context's
// penalty, which is what the file keeps in place of it. `held_out` (not
// trained on) gives expected_cost.
LetterModel TrainLetterModel(const std::string& language, PlainForm plain,
                             const std::vector<char32_t>& letters,
                             const std::vector<std::uint8_t>& training,
                             const std::vector<std::uint8_t>& held_out);

// The mean cost of the letters of `sequence` from the fifth on, each after
// the four before it, in 1/256 of a cost unit; 0 for a shorter sequence.
std::uint32_t MeanLetterCost(const LetterModel& model, const std::vector<std::uint8_t>& sequence);

}  // namespace homofon::attack
