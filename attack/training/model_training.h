// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "attack/model/language_model.h"
#include "core/text/text.h"

// How make_language_model turns text into a model. Build-time only: the
// programs read the model it writes and never train one.
namespace homofon::attack {

// A text as model characters: 1 to C for the model's characters, 0 for the
// end of a line; characters outside the model are left out, after
// typographic marks are folded (see TypedForm).
class ModelCharacters {
 public:
  explicit ModelCharacters(std::vector<char32_t> characters);

  const std::vector<char32_t>& Characters() const { return characters_; }
  // Appends `line` and its end to `sequence`; returns the characters kept.
  std::size_t AppendLine(TextView line, std::vector<std::uint8_t>& sequence) const;
  // The line as it stands in the alphabet: typographic marks folded, other
  // characters outside it left out, one space between words and none at the
  // ends.
  Text Normalise(TextView line) const;

 private:
  std::uint8_t IndexOf(char32_t c) const;

  std::vector<char32_t> characters_;
};

// The model of `language` from training sequences (model characters and line
// ends, three line ends first). `held_out` is scored to tell what real text
// that the model has not seen costs.
LanguageModel TrainModel(const LanguageFacts& language, const std::vector<char32_t>& characters,
                         const std::vector<std::uint8_t>& training,
                         const std::vector<std::uint8_t>& held_out);

}  // namespace homofon::attack
