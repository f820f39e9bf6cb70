// SPDX-License-Identifier: GPL-3.0-or-later
// The letter models as the attack meets them: for each, its file's size, the
// dense table it expands to, how long reading and expanding it takes (the
// fastest of five reads, the file already in the page cache), against the
// floor of allocating a zeroed table of that size (fresh pages cost more than
// the expansion on some machines), and the bits a letter that held-out text
// costs.
//
//   letter_model_bench [--models DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "attack/model/letter_model.h"
#include "attack/model/model_catalogue.h"
#include "attack/model/model_file.h"
#include "bench/bench_support.h"

int main(int argc, char** argv) {
  using homofon::attack::PlainForm;
  std::string models;
  homofon::bench::BenchArguments arguments(
      "[options]",
      "Reads and expands each letter model, beside the floor of a zeroed table of its size, and "
      "prints its sizes and the bits a letter of held-out text costs.");
  arguments.AddOption("models", "HOMOFON_MODEL_DIR", HOMOFON_BIN_DIR,
                      "the directory of the letter models", &models);
  if (const auto stop = arguments.Parse(&argc, argv)) return *stop;
  std::printf("%-26s %8s %9s %8s %8s %12s\n", "model", "file MB", "table MB", "load s", "floor s",
              "bits/letter");
  for (const char* language : {"en", "pl"}) {
    for (const PlainForm plain : {PlainForm::kLetters, PlainForm::kLettersAndSpace}) {
      const std::string name =
          homofon::attack::ModelFileName(homofon::attack::LetterModelKind(plain), language);
      const std::filesystem::path file = std::filesystem::path(models) / name;
      double fastest = 1e9;
      double floor = 1e9;
      homofon::Expected<homofon::attack::LetterModel> model =
          homofon::attack::LoadLetterModel(file, plain);
      for (int i = 0; i < 5 && model; ++i) {
        const std::size_t size = model->costs.size();
        const auto zeroed = std::chrono::steady_clock::now();
        volatile std::uint8_t touched = std::vector<std::uint8_t>(size)[size / 2];
        (void)touched;
        floor = std::min(
            floor,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - zeroed).count());
        const auto start = std::chrono::steady_clock::now();
        model = homofon::attack::LoadLetterModel(file, plain);
        fastest = std::min(
            fastest,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      }
      if (!model) {
        std::fprintf(stderr, "%s\n", model.error().message.c_str());
        return 1;
      }
      std::printf("%-26s %8.2f %9.1f %8.3f %8.3f %12.3f\n", name.c_str(),
                  std::filesystem::file_size(file) / 1e6, model->costs.size() / 1e6, fastest, floor,
                  model->expected_cost / 256.0 / homofon::attack::kLetterCostScale);
    }
  }
  return 0;
}
