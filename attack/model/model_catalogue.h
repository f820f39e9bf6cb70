// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "attack/model/model_container.h"
#include "core/error/error.h"

// The models that are there to be used: every language is what a model file
// says it is, found by its code, and none is known to the program otherwise.
namespace homofon::attack {

struct InstalledModel {
  std::filesystem::path file;
  ModelHead head;
};

// A file named as a model that does not read as one, and why.
struct UnreadableModel {
  std::filesystem::path file;
  Error error;
};

struct ModelCatalogue {
  // By folder in the order given, then by file name.
  std::vector<InstalledModel> models;
  std::vector<UnreadableModel> unreadable;
};

// The models in `folders`: the regular files named *.model in each (not in
// folders below), each known by its head alone, so that listing a few dozen
// models of megabytes reads kilobytes. A folder that does not exist holds
// none.
ModelCatalogue FindModels(const std::vector<std::filesystem::path>& folders);

// The first model of `kind` for the language `code`, in the order of the
// folders: one in an earlier folder hides one of the same kind and language
// in a later one. Null when there is none.
const InstalledModel* FindModel(const ModelCatalogue& catalogue, ModelKind kind,
                                std::string_view code);

// Each language's model of `kind` (the one FindModel finds), by code.
std::vector<const InstalledModel*> ModelsOfKind(const ModelCatalogue& catalogue, ModelKind kind);

// The name a model of `kind` and language `code` is installed under:
// "language-pl.model", "letters-pl.model", "letters-space-pl.model". Only a
// name: the catalogue goes by what a file holds.
std::string ModelFileName(ModelKind kind, std::string_view code);

}  // namespace homofon::attack
