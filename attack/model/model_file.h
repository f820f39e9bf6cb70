// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "attack/model/language_model.h"
#include "attack/model/letter_model.h"
#include "core/error/error.h"

namespace homofon::attack {

// No model is larger: the largest tables ParseModel takes (64 classes to the
// fourth, 256 characters cubed) and a little for the rest.
inline constexpr std::uint64_t kMaxModelBytes = 64ull * 64 * 64 * 64 + 256ull * 256 * 256 + 65536;

// Reads the model of `language` ("pl", "en") from `file`. Only a regular
// file is read, and only up to kMaxModelBytes: a pipe or a device in its
// place would hang or never end. A model made for another language (the
// files swapped) is refused. Every error is kSystem: the model is the
// program's own file, not the user's input; its words name the file, and
// say so when there is not enough memory to hold the model.
Expected<LanguageModel> LoadLanguageModel(const std::filesystem::path& file,
                                          std::string_view language);

// No letter model is larger: the Polish one with the space is a few
// megabytes, and a file this size cannot ask for more than its dense table.
inline constexpr std::uint64_t kMaxLetterModelBytes = 64ull << 20;

// Reads the letter model of `language` and `plain` from `file`, by the rules
// of LoadLanguageModel; a model of the other plain form is refused as well.
Expected<LetterModel> LoadLetterModel(const std::filesystem::path& file, std::string_view language,
                                      PlainForm plain);

// "Polish" for "pl", "English" for "en", the code itself for another.
std::string_view LanguageName(std::string_view language);

}  // namespace homofon::attack
