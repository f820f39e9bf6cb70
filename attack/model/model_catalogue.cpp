// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/model/model_catalogue.h"

#include <algorithm>
#include <system_error>

#include "attack/model/model_file.h"

namespace homofon::attack {

namespace {

// The model files directly in `folder`, by name.
std::vector<std::filesystem::path> ModelFilesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  std::filesystem::directory_iterator entry(folder, error);
  // A folder that cannot be opened sets `error` and the loop does not run; an error on the way
  // ends it with the files found so far.
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (entry->path().extension() == ".model") files.push_back(entry->path());
  }
  // A directory is listed in no fixed order. Sorting makes it certain which of two files for the
  // same kind and language comes first, and so which one FindModel returns.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

ModelCatalogue FindModels(const std::vector<std::filesystem::path>& folders) {
  ModelCatalogue catalogue;
  for (const std::filesystem::path& folder : folders) {
    if (folder.empty()) continue;
    for (const std::filesystem::path& file : ModelFilesIn(folder)) {
      Expected<ModelHead> head = LoadModelHead(file);
      if (head) {
        catalogue.models.push_back({file, std::move(*head)});
      } else {
        // A file that fails is set aside with its reason, and the search goes on with the next
        // one.
        catalogue.unreadable.push_back({file, head.error()});
      }
    }
  }
  return catalogue;
}

const InstalledModel* FindModel(const ModelCatalogue& catalogue, ModelKind kind,
                                std::string_view code) {
  for (const InstalledModel& model : catalogue.models) {
    // The pointer leads into `catalogue.models`, so it holds only while the catalogue lives and
    // that vector is not changed.
    if (model.head.kind == kind && model.head.language.code == code) return &model;
  }
  return nullptr;
}

std::vector<const InstalledModel*> ModelsOfKind(const ModelCatalogue& catalogue, ModelKind kind) {
  std::vector<const InstalledModel*> found;
  for (const InstalledModel& model : catalogue.models) {
    // Comparing addresses drops the hidden models: of two for "pl", FindModel returns the first,
    // so the second does not equal its own lookup.
    if (model.head.kind == kind && FindModel(catalogue, kind, model.head.language.code) == &model) {
      found.push_back(&model);
    }
  }
  std::sort(found.begin(), found.end(), [](const InstalledModel* a, const InstalledModel* b) {
    return a->head.language.code < b->head.language.code;
  });
  return found;
}

std::string ModelFileName(ModelKind kind, std::string_view code) {
  switch (kind) {
    case ModelKind::kHomofonText:
      return "language-" + std::string(code) + ".model";
    case ModelKind::kLetters:
      return "letters-" + std::string(code) + ".model";
    case ModelKind::kLettersAndSpace:
      return "letters-space-" + std::string(code) + ".model";
  }
  // Reached only by a value that is none of the kinds above.
  return {};
}

}  // namespace homofon::attack
