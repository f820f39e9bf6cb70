// SPDX-License-Identifier: GPL-3.0-or-later
// Writes small valid models, letter models into the first directory and
// language models into the second, as the seeds of their fuzz targets: a
// fuzzer that starts from bytes it made up would take hours to find the
// layout of a model at all. Small so that the fuzzer's inputs stay small:
// the smallest letter model is a hundred bytes, the real ones megabytes.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "attack/model/language_model.h"
#include "attack/model/letter_model.h"

namespace {

using homofon::attack::LanguageFacts;
using homofon::attack::LanguageModel;
using homofon::attack::LetterModel;
using homofon::attack::PlainForm;

// A language of these letters, each its own small letter when it has no
// other: the fuzzer is to meet both.
LanguageFacts Language(const std::string& code, const std::vector<char32_t>& letters) {
  LanguageFacts language{code, "Language " + code, {}};
  for (const char32_t c : letters) {
    language.letters.push_back({c, c >= U'A' && c <= U'Z' ? c + 32 : c});
  }
  return language;
}

std::size_t Power(std::size_t base, int exponent) {
  std::size_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

// A model of `letters`; with a back-off of its own when `back_off`, costs
// that mostly follow it and a few that do not, else costs at random.
LetterModel MakeLetterModel(const std::string& language, PlainForm plain,
                            std::vector<char32_t> letters, bool back_off, std::mt19937& random) {
  LetterModel model;
  model.language = Language(language, letters);
  model.plain = plain;
  model.letters = std::move(letters);
  if (plain == PlainForm::kLettersAndSpace) model.letters.push_back(U' ');
  const std::size_t count = model.letters.size();
  for (std::size_t i = 0; i < count; ++i) model.counts.push_back(random() % 1000);
  model.expected_cost = random() % 100000;
  const std::size_t contexts = Power(count, 4);
  model.costs.resize(contexts * count);
  if (!back_off) {
    for (std::uint8_t& cost : model.costs) cost = static_cast<std::uint8_t>(random());
    return model;
  }
  model.back_off_costs.resize(contexts);
  model.back_off_penalties.resize(contexts);
  model.coarse_costs.resize(contexts);
  for (std::size_t i = 0; i < contexts; ++i) {
    model.back_off_costs[i] = static_cast<std::uint8_t>(20 + random() % 100);
    model.back_off_penalties[i] = static_cast<std::uint8_t>(random() % 8 == 0 ? 200 : random() % 4);
    model.coarse_costs[i] = static_cast<std::uint8_t>(random());
  }
  const std::size_t lower_contexts = contexts / count;
  for (std::size_t i = 0; i < model.costs.size(); ++i) {
    const std::size_t context = i / count;
    const unsigned sum = model.back_off_costs[(context % lower_contexts) * count + i % count] +
                         model.back_off_penalties[context];
    model.costs[i] = static_cast<std::uint8_t>(sum > 255 ? 255 : sum);
    if (random() % 16 == 0) model.costs[i] = static_cast<std::uint8_t>(random());
  }
  return model;
}

LanguageModel MakeLanguageModel(const std::string& language, std::vector<char32_t> characters,
                                std::uint32_t classes, std::mt19937& random) {
  LanguageModel model;
  model.language = Language(language, {U'A', U'\u0104'});
  model.characters = std::move(characters);
  model.characters_needed = random() % 2000;
  model.class_count = classes;
  const std::size_t radix = model.Radix();
  for (std::size_t i = 0; i < radix; ++i) {
    model.class_of.push_back(static_cast<std::uint8_t>(random() % classes));
    model.counts.push_back(random() % 5000);
  }
  model.training_characters = random();
  model.expected_folded_cost = random() % 50000;
  model.expected_full_cost = random() % 50000;
  model.folded_costs.resize(Power(classes, 4));
  for (std::uint8_t& cost : model.folded_costs) cost = static_cast<std::uint8_t>(random());
  model.full_costs.resize(Power(radix, 3));
  for (std::uint8_t& cost : model.full_costs) cost = static_cast<std::uint8_t>(random());
  return model;
}

bool Write(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_model_seeds LETTER-MODEL-DIR LANGUAGE-MODEL-DIR\n");
    return 2;
  }
  std::mt19937 random(29);
  const std::vector<LetterModel> letter_models = {
      MakeLetterModel("xx", PlainForm::kLetters, {U'A', U'B'}, false, random),
      MakeLetterModel("en", PlainForm::kLettersAndSpace, {U'E', U'T'}, true, random),
      MakeLetterModel("pl", PlainForm::kLetters, {U'A', U'\u0104', U'\u017B', U'Z'}, true, random),
      MakeLetterModel("pl", PlainForm::kLettersAndSpace, {U'A', U'E', U'I', U'\u0141', U'\u00D3'},
                      true, random),
      MakeLetterModel("abcdefghijklmno", PlainForm::kLetters, {U'\U0001F600', U'\u20AC', U'~'},
                      false, random),
  };
  const std::vector<LanguageModel> language_models = {
      MakeLanguageModel("xx", {U'a'}, 1, random),
      MakeLanguageModel("en", {U'a', U'b', U' '}, 2, random),
      MakeLanguageModel("pl", {U'a', U'\u0105', U'\u20AC', U'\U0001F600', U'Z', U'.'}, 3, random),
  };
  // A seed the parser refuses would only start the fuzzer at its first check.
  bool sound = true;
  for (std::size_t i = 0; i < letter_models.size(); ++i) {
    const std::string bytes = homofon::attack::SerializeLetterModel(letter_models[i]);
    sound &=
        homofon::attack::ParseLetterModel(bytes).has_value() &&
        Write(std::filesystem::path(argv[1]) / ("letters-" + std::to_string(i) + ".model"), bytes);
  }
  for (std::size_t i = 0; i < language_models.size(); ++i) {
    const std::string bytes = homofon::attack::SerializeModel(language_models[i]);
    sound &=
        homofon::attack::ParseModel(bytes).has_value() &&
        Write(std::filesystem::path(argv[2]) / ("language-" + std::to_string(i) + ".model"), bytes);
  }
  if (!sound) {
    std::fprintf(stderr, "make_model_seeds: a seed was refused by its parser or not written\n");
    return 1;
  }
  return 0;
}
