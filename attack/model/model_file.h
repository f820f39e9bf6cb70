// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>

#include "attack/model/language_model.h"
#include "attack/model/letter_model.h"
#include "attack/model/model_container.h"
#include "core/error/error.h"

namespace homofon::attack {

// No model file is larger: the largest tables a model of Homofon text takes
// (64 classes to the fourth, 256 characters cubed) are half of it, and a
// letter model of this size cannot ask for more than its dense table.
inline constexpr std::uint64_t kMaxModelBytes = 64ull << 20;

// Reads the model of Homofon text in `file`. Only a regular file is read,
// and only up to kMaxModelBytes: a pipe or a device in its place would hang
// or never end. A letter model is refused. Every error is kSystem: a model
// is the program's own file or one that a user built for it, not the input;
// its words name the file, and say so when there is not enough memory to
// hold the model.
Expected<LanguageModel> LoadLanguageModel(const std::filesystem::path& file);

// Reads the letter model of `plain` in `file`, by the rules of
// LoadLanguageModel; a model of the other plain form, or of Homofon text, is
// refused.
Expected<LetterModel> LoadLetterModel(const std::filesystem::path& file, PlainForm plain);

// What the model in `file` is, from the first bytes of it (ReadModelHead),
// by the same rules.
Expected<ModelHead> LoadModelHead(const std::filesystem::path& file);

}  // namespace homofon::attack
