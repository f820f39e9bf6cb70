// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/error/error.h"

// The one file that every model is kept in, whatever it scores: what the
// language is (its code, its name, its letters) travels with the tables, so
// that the attack words everything about a language from its model and no
// language is written out in code.
//
// The fields, little-endian, in this order; a string is a u32 byte count and
// its UTF-8 bytes:
//
//   field      size                 what
//   magic      14                   "HOMOFON-MODEL\n"
//   version    u32                  kModelVersion; another is refused before
//                                   anything past it is read
//   kind       u32                  1 Homofon text over an alphabet, 2 letters,
//                                   3 letters and the space (ModelKind)
//   code       string               the language as --language names it: 1 to 15
//                                   of a-z, 0-9, '-', '_', a letter first
//   name       string               the language in words ("Polish"): 1 to 64
//                                   bytes, no control characters
//   letters    u32 L, L x (u32 u32) the language's letters, capital and small
//                                   (the same twice for a letter without case):
//                                   1 to kMaxLanguageLetters (2 at least for the
//                                   letter kinds), no character twice, none a
//                                   space or a control character
//   alphabet   u32 C, C x u32       kind 1: the characters its tables number,
//                                   1 to 254, none twice; the letter kinds: none
//   figures    u32 F, F x (string   what the attack words from and the scorer
//              u64)                 needs beside its tables ("held-out-cost"),
//                                   each named; at most 16
//   sections   u32 S, S x (string   the tables, each named, its bytes after its
//              u64 n, n bytes)      size; at most 16
//   checksum   u64                  FNV-1a of every byte before it
//
// Names of figures and sections are 1 to 32 of a-z, 0-9 and '-', none twice.
// Which figures and sections a kind holds, and in what order, its model's
// reader says (language_model.h, letter_model.h); a file that holds others is
// refused, so that a file read and written again is the same file.
namespace homofon::attack {

inline constexpr std::string_view kModelMagic = "HOMOFON-MODEL\n";
inline constexpr std::uint32_t kModelVersion = 1;
inline constexpr std::size_t kMaxLanguageLetters = 40;

enum class ModelKind : std::uint32_t {
  kHomofonText = 1,      // LanguageModel: characters of a key's alphabet
  kLetters = 2,          // LetterModel: the language's letters, case folded
  kLettersAndSpace = 3,  // LetterModel: those and the space
};

struct CasePair {
  char32_t capital = 0;
  char32_t small = 0;
  friend bool operator==(const CasePair&, const CasePair&) = default;
};

// What a model says of its language.
struct LanguageFacts {
  std::string code;  // "pl", as --language names it
  std::string name;  // "Polish", as messages name it
  std::vector<CasePair> letters;
  friend bool operator==(const LanguageFacts&, const LanguageFacts&) = default;
};

struct ModelFigure {
  std::string name;
  std::uint64_t value = 0;
};

struct ModelSection {
  std::string name;
  std::string_view bytes;  // the file's own, or the writer's caller's
};

// Everything before the sections: what a catalogue of models reads of each.
struct ModelHead {
  ModelKind kind = ModelKind::kLetters;
  LanguageFacts language;
  std::vector<char32_t> alphabet;
  std::vector<ModelFigure> figures;
};

struct ModelContents {
  ModelHead head;
  std::vector<ModelSection> sections;
};

// The file of `contents`. Its fields must keep to the bounds above (the
// models' writers keep them); the sections' bytes are copied.
std::string WriteModelFile(const ModelContents& contents);

// The model in `bytes`, its sections views into them. The error (kSystem)
// says what is wrong in words that follow the file's name ("is damaged or
// cut short ..."); a file of another version, or of the earlier formats,
// says to rebuild it.
Expected<ModelContents> ReadModelFile(std::string_view bytes);

// The head of a model from the first bytes of its file, for a list of
// models: its checksum is not looked at (ReadModelFile does that), so that
// a few kilobytes tell what a file of megabytes is.
Expected<ModelHead> ReadModelHead(std::string_view first_bytes);

// How many bytes of a file ReadModelHead needs at most.
inline constexpr std::size_t kMaxModelHeadBytes = 16384;

// The figure or section named `name`, for a model's reader that has checked
// the file holds what it should (ExpectNames).
std::uint64_t FigureValue(const ModelHead& head, std::string_view name);
std::string_view SectionBytes(const ModelContents& contents, std::string_view name);

// Whether the file holds exactly the figures and sections named, in that
// order; the error (kSystem) names the first that is not where it belongs.
Expected<void> ExpectNames(const ModelContents& contents,
                           std::initializer_list<std::string_view> figures,
                           std::initializer_list<std::string_view> sections);

// Whether `code` can name a language: 1 to 15 of a-z, 0-9, '-' and '_', a
// letter first (what a model file's code holds).
bool IsLanguageCode(std::string_view code);

// The letters' capitals, for a model whose kind numbers them.
std::vector<char32_t> Capitals(const LanguageFacts& language);

}  // namespace homofon::attack
