// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>
#include <vector>

#include "core/text/text.h"

// The prose in the files that letter models are trained on, passage by
// passage, each in the form its package ships it in. Build-time only.
namespace homofon::attack {

enum class TrainingTextKind {
  kSayings,     // passages between lines of a single "%"
  kHtml,        // paragraphs, headings, list items and cells of a page
  kDictionary,  // entries of a dictionary server's database, between blank lines
  kGlosses,     // one gloss a line after " | ", in a thesaurus's data files
};

// The kind named `name` ("sayings", "html", "dictionary", "glosses");
// false for another name.
bool TrainingTextKindNamed(std::string_view name, TrainingTextKind& kind);

// The passages of `text`, markup taken out: tags, the content of scripts,
// styles and a page's head, header, navigation and footer, entities decoded;
// in a dictionary entry, its headword line, pronunciations between
// backslashes, bracketed etymologies and notes and "--Author" attributions.
// A passage may still hold marks and digits: folding to letters drops them.
std::vector<Text> TrainingPassages(TextView text, TrainingTextKind kind);

// Whether a passage that should be in a language of `letters` (capitals) is
// an English one left untranslated in a translated manual: none of the
// language's letters beyond A-Z, and common English words, one at least and
// `percent` of its words or more (a language written in A-Z alone has words
// of its own that English has too).
bool LooksEnglish(TextView passage, const std::vector<char32_t>& letters, int percent = 0);

// UTF-8 read as far as it goes: each invalid byte is U+FFFD, which folds to
// a break between words.
Text DecodeLenient(std::string_view bytes);

}  // namespace homofon::attack
