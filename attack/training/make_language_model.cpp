// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: a language model from plain text files.
//   make_language_model LANGUAGE KEYFILE MODEL HELD_OUT FILE...
// LANGUAGE is the build's description of the language (language_file.h):
// what the model says of it, and about how many characters the attack needs
// to read it (bench/attack_strength measures it). The model's characters are
// the alphabet of the key text KEYFILE. The files
// are read in the order given, as collections of passages separated by lines
// of a single "%"; every tenth passage is held out: the model is not trained
// on it, it tells what real text scores, and it is written to HELD_OUT (the
// text in the alphabet, one passage after another) for tests and benchmarks.
// The files after an argument "--all-trained-on" are trained on whole: text
// that its maker already held out from.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "attack/model/language_model.h"
#include "attack/training/language_file.h"
#include "attack/training/model_training.h"
#include "core/key/key.h"
#include "core/key/key_text.h"
#include "core/text/line_list.h"
#include "core/text/text.h"

namespace {

using homofon::Text;

constexpr std::size_t kHoldOutEvery = 10;

bool ReadFile(const std::string& name, std::string& bytes) {
  std::ifstream in(name, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad() && in.is_open();
}

bool WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::cerr << "usage: make_language_model LANGUAGE KEYFILE MODEL HELD_OUT FILE... "
                 "[--all-trained-on FILE...]\n";
    return 2;
  }
  std::string language_bytes;
  if (!ReadFile(argv[1], language_bytes)) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  const homofon::Expected<homofon::attack::LanguageDescription> language =
      homofon::attack::ParseLanguageFile(language_bytes);
  if (!language) {
    std::cerr << argv[1] << ": " << language.error().message << "\n";
    return 2;
  }
  const char* const key_file = argv[2];
  const char* const model_file = argv[3];
  const char* const held_out_file = argv[4];
  std::string key_bytes;
  if (!ReadFile(key_file, key_bytes)) {
    std::cerr << key_file << ": cannot be read\n";
    return 1;
  }
  const homofon::Expected<homofon::Key> key = homofon::ParseKeyText(key_bytes);
  if (!key) {
    std::cerr << key_file << ":" << *key.error().where << ": " << key.error().message << "\n";
    return 1;
  }
  std::vector<char32_t> characters;
  for (int row = 1; row <= homofon::kSymbolRows; ++row) {
    if (key->alphabet[row].size() == 1) characters.push_back(key->alphabet[row][0]);
  }
  const homofon::attack::ModelCharacters model_characters(characters);

  // Three line ends first, so that the first characters have a context.
  std::vector<std::uint8_t> training(3, 0);
  std::vector<std::uint8_t> held_out(3, 0);
  std::string held_out_text;
  std::size_t passage = 0;
  bool all_trained_on = false;
  for (int i = 5; i < argc; ++i) {
    if (std::string(argv[i]) == "--all-trained-on") {
      all_trained_on = true;
      continue;
    }
    std::string bytes;
    if (!ReadFile(argv[i], bytes)) {
      std::cerr << argv[i] << ": cannot be read\n";
      return 1;
    }
    const homofon::Expected<Text> decoded = homofon::DecodeUtf8(bytes);
    if (!decoded) {
      std::cerr << argv[i] << ": not UTF-8 at byte " << *decoded.error().where << ", skipped\n";
      continue;
    }
    for (const Text& line : homofon::MemoryLineList(*decoded).Lines()) {
      if (line == U"%") {
        ++passage;
        continue;
      }
      if (!all_trained_on && passage % kHoldOutEvery == kHoldOutEvery - 1) {
        model_characters.AppendLine(line, held_out);
        held_out_text += homofon::EncodeUtf8(model_characters.Normalise(line)) + "\n";
      } else {
        model_characters.AppendLine(line, training);
      }
    }
    ++passage;
  }

  homofon::attack::LanguageModel model =
      homofon::attack::TrainModel(language->facts, characters, training, held_out);
  model.characters_needed = language->characters_needed;
  if (!WriteFile(model_file, homofon::attack::SerializeModel(model)) ||
      !WriteFile(held_out_file, held_out_text)) {
    std::cerr << "make_language_model: cannot write " << model_file << " or " << held_out_file
              << "\n";
    return 1;
  }
  std::cout << "language model " << language->facts.code << ": " << model.training_characters
            << " characters trained on, " << held_out_text.size() << " bytes held out, "
            << model.class_count << " folded classes\n";
  return 0;
}
