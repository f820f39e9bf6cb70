// SPDX-License-Identifier: GPL-3.0-or-later
// A reading of letters alone written with spaces between its words: the
// letters and line ends as they were, most words where the text had them,
// the same however the reading comes in pieces.
#include "attack/word_spacing.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "attack/model/letter_model.h"
#include "attack/model/model_catalogue.h"
#include "attack/model/model_file.h"
#include "core/text/text.h"

namespace homofon::attack {
namespace {

LetterModel Spaced(const std::string& language) {
  const auto model = LoadLetterModel(
      HOMOFON_BIN_DIR "/" + ModelFileName(ModelKind::kLettersAndSpace, language),
      PlainForm::kLettersAndSpace);
  if (!model) ADD_FAILURE() << model.error().message;
  return model.value_or(LetterModel{});
}

// `count` letters of held-out text, from the middle on, with the space
// between its words as the letters+space model reads it.
Text HeldOutWords(const LetterModel& model, std::size_t count) {
  std::ifstream in(HOMOFON_HELD_OUT_DIR "/held-out-letters-" + model.language.code + ".txt",
                   std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const Text text = DecodeUtf8(bytes).value_or(Text{});
  Text words;
  std::size_t letters = 0;
  for (std::size_t i = text.size() / 2; i < text.size() && letters < count; ++i) {
    const int letter = LetterIndex(model, text[i]);
    if (letter >= 0 && text[i] != U' ') {
      words += model.letters[static_cast<std::size_t>(letter)];
      ++letters;
    } else if (!words.empty() && words.back() != U' ') {
      words += U' ';
    }
  }
  EXPECT_EQ(letters, count) << "held-out text too short";
  return words;
}

// The text spaced, given in pieces of `size` bytes.
std::string SpacedInPieces(const LetterModel& model, const std::string& text, std::size_t size) {
  StringSink sink;
  SpacingSink spacing(model, sink);
  for (std::size_t at = 0; at < text.size(); at += size) {
    spacing.Write(std::string_view(text).substr(at, size));
  }
  spacing.Finish();
  return sink.Bytes();
}

TEST(SpacingSinkTest, PutsMostWordsApartAndChangesNothingElse) {
  for (const std::string language : {"en", "pl"}) {
    SCOPED_TRACE(language);
    const LetterModel model = Spaced(language);
    const Text words = HeldOutWords(model, 600);
    // As the attack writes a cipher of 17 symbols a line.
    Text letters;
    std::set<std::size_t> breaks;  // before which letter a word begins
    std::size_t count = 0;
    for (const char32_t c : words) {
      if (c == U' ') {
        breaks.insert(count);
        continue;
      }
      if (count > 0 && count % 17 == 0) letters += U'\n';
      letters += c;
      ++count;
    }
    letters += U'\n';
    const std::string input = EncodeUtf8(letters);
    const std::string whole = SpacedInPieces(model, input, SIZE_MAX);
    for (const std::size_t size : {1, 2, 3, 7}) {
      EXPECT_EQ(SpacedInPieces(model, input, size), whole) << size;
    }
    // The letters and line ends where they were; no line begins or ends
    // with a space, nor holds two in a row.
    std::string unspaced = whole;
    std::erase(unspaced, ' ');
    EXPECT_EQ(unspaced, input);
    EXPECT_EQ(whole.find("\n "), std::string::npos);
    EXPECT_EQ(whole.find(" \n"), std::string::npos);
    EXPECT_EQ(whole.find("  "), std::string::npos);
    EXPECT_NE(whole.front(), ' ');
    // Word beginnings found where the text has them, a line end counting as
    // one wherever the text has a word begin there.
    const Text spaced = DecodeUtf8(whole).value_or(Text{});
    std::set<std::size_t> found;
    std::size_t at = 0;
    for (std::size_t i = 0; i < spaced.size(); ++i) {
      if (spaced[i] == U' ') {
        found.insert(at);
      } else if (spaced[i] != U'\n') {
        ++at;
      } else if (breaks.count(at) > 0) {
        found.insert(at);
      }
    }
    std::size_t right = 0;
    for (const std::size_t place : found) right += breaks.count(place);
    EXPECT_GE(right, breaks.size() * 85 / 100) << right << " of " << breaks.size();
    EXPECT_GE(right, found.size() * 85 / 100) << right << " of " << found.size() << " found";
  }
}

TEST(SpacingSinkTest, ACharacterThatIsNoLetterEndsAWordAndPassesThrough) {
  const LetterModel model = Spaced("en");
  const std::string spaced = SpacedInPieces(model, "THEDOG-THECAT?\n", SIZE_MAX);
  EXPECT_EQ(spaced, "THE DOG-THE CAT?\n");
}

}  // namespace
}  // namespace homofon::attack
