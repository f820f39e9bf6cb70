// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "attack/model/model_container.h"
#include "attack/training/letter_training.h"
#include "core/error/error.h"

// What the build says of a language it makes models of, as the model makers
// read it: a UTF-8 file of "FIELD VALUE" lines, the build's own (a file, not
// the command line, so that its letters reach a maker run under wine
// unchanged):
//   code pl
//   name Polish
//   letters ABCDEFGHIJKLMNOPQRSTUVWXYZĄĆĘŁŃÓŚŹŻ
//   characters-needed 600         (for the model of Homofon text)
//   leave-out english [PERCENT]   (passages that read as English, which the
//                                 manuals translated into it keep here and
//                                 there; see LooksEnglish)
//   spell Ä AE                    (a letter it lacks, written so: one line each)
namespace homofon::attack {

struct LanguageDescription {
  LanguageFacts facts;  // the small letters from the capitals (LettersWithCase)
  std::uint32_t characters_needed = 0;
  bool leave_out_english = false;
  int english_share = 0;  // LooksEnglish's `percent`
  std::vector<Spelling> spellings;
};

// The description in `bytes`; the error (kInput) names the line at fault.
Expected<LanguageDescription> ParseLanguageFile(std::string_view bytes);

}  // namespace homofon::attack
