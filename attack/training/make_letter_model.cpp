// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: the letter models of a language from the text of packages.
//   make_letter_model LANGUAGE LETTERS_MODEL SPACE_MODEL HELD_OUT SOURCES [PROSE EVERY]
// LANGUAGE is the build's description of the language (language_file.h).
// SOURCES lists the text, a file a line: "SOURCE KIND PATH", SOURCE the
// package it comes from, KIND how its text is laid out (see
// TrainingTextKindNamed); a line "SOURCE weight N" counts the source's
// training passages N times. Each source's passages are folded to letters;
// repeats of a passage within a source are dropped (manuals repeat their
// notes page after page), as are English ones where the language says so; of
// the rest, every tenth of each source is held out: the models are not
// trained on it, it tells what real text costs, and it is written to
// HELD_OUT, a passage a line, for tests and benchmarks. PROSE, when given,
// receives every EVERYth of the passages trained on from sources other than
// sayings, as they stand and separated by lines of "%": a language model may
// train on them beside its sayings, and never on what was held out here.
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "attack/model/letter_model.h"
#include "attack/training/language_file.h"
#include "attack/training/letter_training.h"
#include "attack/training/training_text.h"
#include "core/text/text.h"

namespace {

using homofon::Text;
using homofon::attack::PlainForm;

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

struct Source {
  // How many times its training passages count: prose that reads like what
  // people encipher weighs more than a dictionary's definitions.
  int weight = 1;
  std::size_t passages = 0;
  std::size_t repeats = 0;
  std::size_t english = 0;
  std::size_t letters = 0;
  std::unordered_set<Text> seen;
  // Letters alone, for its own held-out figure.
  std::vector<std::uint8_t> held_out;
};

double Bits(std::uint32_t mean_cost) {
  return mean_cost / 256.0 / homofon::attack::kLetterCostScale;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6 && argc != 8) {
    std::cerr << "usage: make_letter_model LANGUAGE LETTERS_MODEL SPACE_MODEL HELD_OUT SOURCES "
                 "[PROSE EVERY]\n";
    return 2;
  }
  const int prose_every = argc == 8 ? std::atoi(argv[7]) : 0;
  if (argc == 8 && (prose_every < 1 || prose_every > 1000)) {
    std::cerr << "make_letter_model: EVERY is 1 to 1000, not " << argv[7] << "\n";
    return 2;
  }
  std::size_t prose_passages = 0;
  std::string language_bytes;
  if (!ReadFile(argv[1], language_bytes)) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  const homofon::Expected<homofon::attack::LanguageDescription> description =
      homofon::attack::ParseLanguageFile(language_bytes);
  if (!description) {
    std::cerr << argv[1] << ": " << description.error().message << "\n";
    return 2;
  }
  const homofon::attack::LanguageFacts& language = description->facts;
  const std::vector<char32_t> letters =
      homofon::attack::ModelLetters(language, PlainForm::kLetters);
  const std::vector<char32_t> with_space =
      homofon::attack::ModelLetters(language, PlainForm::kLettersAndSpace);
  std::string list;
  if (!ReadFile(argv[5], list)) {
    std::cerr << argv[5] << ": cannot be read\n";
    return 1;
  }

  // The packages' text is a few tens of millions of letters at most: held as
  // sequences, a byte a letter, it takes less than the counts of its 5-grams
  // would for the two models at once.
  std::vector<std::uint8_t> training;
  std::vector<std::uint8_t> training_spaced;
  const homofon::attack::LetterFolder folder(letters, description->spellings);
  std::vector<std::uint8_t> held_out;
  std::vector<std::uint8_t> held_out_spaced;
  std::string held_out_text;
  // The passages trained on beyond the sayings, as they stand, for the
  // language models.
  std::string prose;
  std::map<std::string, Source> sources;
  std::istringstream lines(list);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string name;
    std::string kind_name;
    fields >> name >> kind_name >> std::ws;
    std::string path;
    std::getline(fields, path);
    if (kind_name == "weight") {
      const int weight = std::atoi(path.c_str());
      if (weight < 1 || weight > 100) {
        std::cerr << argv[5] << ": not a weight of 1 to 100: " << line << "\n";
        return 2;
      }
      sources[name].weight = weight;
      continue;
    }
    homofon::attack::TrainingTextKind kind;
    if (path.empty() || !homofon::attack::TrainingTextKindNamed(kind_name, kind)) {
      std::cerr << argv[5] << ": not SOURCE KIND PATH: " << line << "\n";
      return 2;
    }
    std::string bytes;
    if (!ReadFile(path, bytes)) {
      std::cerr << path << ": cannot be read\n";
      return 1;
    }
    Text text;
    if (kind == homofon::attack::TrainingTextKind::kSayings) {
      // A collection in another encoding would read as words broken at every
      // letter with a mark.
      homofon::Expected<Text> decoded = homofon::DecodeUtf8(bytes);
      if (!decoded) {
        std::cerr << path << ": not UTF-8 at byte " << *decoded.error().where << ", skipped\n";
        continue;
      }
      text = std::move(*decoded);
    } else {
      text = homofon::attack::DecodeLenient(bytes);
    }
    Source& source = sources[name];
    for (const Text& passage : homofon::attack::TrainingPassages(text, kind)) {
      if (description->leave_out_english && homofon::attack::LooksEnglish(passage, letters, description->english_share)) {
        ++source.english;
        continue;
      }
      Text folded = folder.Fold(passage);
      if (folded.empty()) continue;
      if (!source.seen.insert(folded).second) {
        ++source.repeats;
        continue;
      }
      const bool hold_out = source.passages % kHoldOutEvery == kHoldOutEvery - 1;
      ++source.passages;
      if (hold_out) {
        homofon::attack::AppendLetters(folded, letters, held_out);
        homofon::attack::AppendLetters(folded, with_space, held_out_spaced);
        homofon::attack::AppendLetters(folded, letters, source.held_out);
        held_out_text += homofon::EncodeUtf8(folded) + "\n";
      } else {
        if (prose_every > 0 && kind != homofon::attack::TrainingTextKind::kSayings &&
            prose_passages++ % prose_every == 0) {
          prose += homofon::EncodeUtf8(passage) + "\n%\n";
        }
        const std::size_t before = training.size();
        for (int i = 0; i < source.weight; ++i) {
          homofon::attack::AppendLetters(folded, letters, training);
          homofon::attack::AppendLetters(folded, with_space, training_spaced);
        }
        source.letters += (training.size() - before) / source.weight;
      }
    }
  }
  // The seen sets are large; the models need the memory.
  for (auto& [name, source] : sources) std::unordered_set<Text>().swap(source.seen);

  const homofon::attack::LetterModel model =
      homofon::attack::TrainLetterModel(language, PlainForm::kLetters, training, held_out);
  if (!WriteFile(argv[2], homofon::attack::SerializeLetterModel(model))) {
    std::cerr << "make_letter_model: cannot write " << argv[2] << "\n";
    return 1;
  }
  std::cout << std::fixed << std::setprecision(3);
  for (const auto& [name, source] : sources) {
    std::cout << "  " << name << ": " << source.passages << " passages (" << source.repeats
              << " repeats, " << source.english << " in English left out), " << source.letters
              << " letters trained on, held out "
              << Bits(homofon::attack::MeanLetterCost(model, source.held_out))
              << " bits a letter\n";
  }
  std::cout << "letter model " << language.code << ": " << training.size() << " letters, held out "
            << held_out.size() << ", " << Bits(model.expected_cost) << " bits a letter\n";

  const homofon::attack::LetterModel spaced = homofon::attack::TrainLetterModel(
      language, PlainForm::kLettersAndSpace, training_spaced, held_out_spaced);
  if (!WriteFile(argv[3], homofon::attack::SerializeLetterModel(spaced)) ||
      !WriteFile(argv[4], held_out_text) || (argc == 8 && !WriteFile(argv[6], prose))) {
    std::cerr << "make_letter_model: cannot write " << argv[3] << " or " << argv[4] << "\n";
    return 1;
  }
  std::cout << "letter model " << language.code << " with the space: " << training_spaced.size()
            << " letters and spaces, " << Bits(spaced.expected_cost) << " bits a letter\n";
  return 0;
}
