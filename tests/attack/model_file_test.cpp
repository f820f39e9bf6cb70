// SPDX-License-Identifier: GPL-3.0-or-later
// The one model file: what is written reads back; what is damaged, forged,
// foreign or of another version is refused, saying why; and the catalogue
// finds models by their language's code in the folders it is given.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "attack/model/language_model.h"
#include "attack/model/letter_model.h"
#include "attack/model/model_catalogue.h"
#include "attack/model/model_container.h"
#include "attack/model/model_file.h"
#include "core/text/utf8_path.h"
#include "tests/support/forged_model.h"
#include "tests/support/temporary_directory.h"

namespace homofon::attack {
namespace {

using testing::AfterName;
using testing::Forged;
using testing::PutU32At;
using testing::PutU64At;

// The offsets below count on this code and name being two bytes each, and on there being three
// letters. A change to any of them moves the fields that the forged cases write to.
const LanguageFacts kLanguage{"xx", "Xx", {{U'A', U'a'}, {U'B', U'b'}, {U'C', U'c'}}};

// Three letters: a file of a few hundred bytes, every table small.
LetterModel SmallLetterModel(const LanguageFacts& language, PlainForm plain) {
  // Counts come out as 1, 11, 21 and, with the space, 31: all different, so that two swapped
  // counts would show. The fixed seed makes the same file on each run.
  LetterModel model;
  model.language = language;
  model.plain = plain;
  model.letters = Capitals(language);
  // The space goes last, after the capitals in the language's order.
  if (plain == PlainForm::kLettersAndSpace) model.letters.push_back(U' ');
  const std::size_t letters = model.LetterCount();
  for (std::size_t i = 0; i < letters; ++i) model.counts.push_back(10 * i + 1);
  model.expected_cost = 4321;
  std::mt19937 random(3);
  // 3^5 = 243 costs, or 4^5 = 1024 with the space. They are kept below 64.
  model.costs.resize(letters * letters * letters * letters * letters);
  for (std::uint8_t& cost : model.costs) cost = static_cast<std::uint8_t>(random() % 64);
  return model;
}

// Three characters of an alphabet and two classes.
LanguageModel SmallLanguageModel(const LanguageFacts& language) {
  // The sizes hang together: three characters and two further symbols make five, hence five
  // classes, five counts and 5^3 = 125 full costs. Two classes give 2^4 = 16 folded costs. The
  // counts add up to the 15 training characters.
  LanguageModel model;
  model.language = language;
  model.characters = {U'a', U'b', U'\u0105'};
  model.characters_needed = 450;
  model.class_count = 2;
  // One class for each of the five symbols, each below class_count. The case "a class out of
  // range" breaks this rule with a 5.
  model.class_of = {0, 1, 1, 0, 1};
  model.counts = {1, 2, 3, 4, 5};
  model.training_characters = 15;
  model.folded_costs.assign(2 * 2 * 2 * 2, 9);
  model.full_costs.assign(5 * 5 * 5, 7);
  return model;
}

// Where the head's fields stand in both small files: magic, version, kind,
// code "xx", name "Xx", then the letters.
constexpr std::size_t kVersionAt = 14;
// The magic takes 14 bytes and the version four, which puts the kind at 18 and the code at 22.
constexpr std::size_t kKindAt = 18;
// A string is a 32-bit length and then its bytes: 22 + 4 + 2 = 28, where the name begins. Its text
// therefore starts at kCodeAt + 4, where a case below writes a capital X.
constexpr std::size_t kCodeAt = 22;
constexpr std::size_t kNameAt = 28;
// 28 + 4 + 2 = 34, after a name of two bytes.
constexpr std::size_t kLetterCountAt = 34;
// A letter takes eight bytes, the capital's code point and then the small letter's. So + 4 is the
// first small letter and + 8 the second capital.
constexpr std::size_t kLettersAt = kLetterCountAt + 4;
// After the three letters of the letter model: its alphabet's size (none).
constexpr std::size_t kLetterAlphabetAt = kLettersAt + 3 * 8;
// After the one letter of the language model (LanguageOfOneLetter): the
// alphabet's size and its three characters, then the figures' count.
constexpr std::size_t kTextAlphabetAt = kLettersAt + 8;
// 38 + 8 = 46 for the alphabet's size, then 4 + 12 bytes, so the figures' count stands at 62.
constexpr std::size_t kTextFiguresAt = kTextAlphabetAt + 4 + 3 * 4;

// One letter is enough here: the characters of a language model are a list of their own, apart
// from the language's letters.
const LanguageFacts kLanguageOfOneLetter{"xx", "Xx", {{U'A', U'a'}}};

// `bytes` read as a container, changed by `change`, and written again: a file
// whose container is sound and whose model is not.
std::string Rewritten(const std::string& bytes, const std::function<void(ModelContents&)>& change) {
  // `bytes` must be a sound file, as the result is taken without a check. Writing the contents
  // anew gives a matching checksum, so a refusal has to come from the model's own checks.
  ModelContents contents = ReadModelFile(bytes).value();
  change(contents);
  return WriteModelFile(contents);
}

std::string_view Section(const ModelContents& contents, std::string_view name) {
  return SectionBytes(contents, name);
}

// Replaces the bytes of a section that is there. A name that matches none changes nothing and is
// not reported, so a misspelt one would leave the file sound and its case would fail.
void SetSection(ModelContents& contents, std::string_view name, std::string_view bytes) {
  for (ModelSection& section : contents.sections) {
    if (section.name == name) section.bytes = bytes;
  }
}

TEST(ModelFileTest, BadForgedForeignAndOtherVersionFilesAreRefusedSayingWhy) {
  const std::string letters =
      SerializeLetterModel(SmallLetterModel(kLanguage, PlainForm::kLetters));
  const std::string text = SerializeModel(SmallLanguageModel(kLanguageOfOneLetter));
  // Both files are read unharmed first. Otherwise a refusal below could come from the files
  // themselves and not from the damage done to them.
  ASSERT_TRUE(ParseLetterModel(letters).has_value());
  ASSERT_TRUE(ParseModel(text).has_value());
  std::string flipped = letters;
  // A single bit in the middle of the file, with the checksum left as it was.
  flipped[letters.size() / 2] ^= 0x10;
  std::string newer = letters;
  // The checksum is not renewed here, yet the message expected is about the version: the version
  // has to be checked first, so that a file of a later format is not called damaged.
  PutU32At(newer, kVersionAt, 2);
  // A first gap of five bytes of seven bits each, where one stood: an index
  // past 3^5.
  static const std::string far_gap("\xFF\xFF\xFF\xFF\x0F", 5);
  // One byte a class. The third is 5, where the model has classes 0 and 1. The length is given
  // because the literal begins with a zero byte, at which a plain C string would end.
  static const std::string out_of_range_classes("\x00\x01\x05\x00\x01", 5);

  // The rows go from the outside in: the magic, the version, the checksum, the head's fields, the
  // sections, and last the model inside a sound container. Each one passes the checks before its
  // own, so the message shows which check refused it.
  const struct {
    const char* name;
    // Chooses the parser: ParseLetterModel if true, ParseModel if false. It need not match what
    // the bytes hold, and two rows mismatch them on purpose.
    bool letter_model;
    // Rows made with Forged expect a message about the field they change and not about the
    // checksum, so Forged has to leave a checksum that matches. Plain edits, such as the added
    // byte, stop at the checksum.
    std::string bytes;
    // A part of the message, enough to tell one reason from another.
    const char* message;
  } cases[] = {
      {"empty", true, "", "is not a model of Homofon's"},
      {"a program", true, std::string("MZ\x90\x00\x03", 5), "is not a model of Homofon's"},
      {"text", false, "HOMOFON model of my own\n", "is not a model of Homofon's"},
      {"the magic alone", true, letters.substr(0, 14), "is cut short"},
      {"an earlier letter model", true, "HOMOFON-LETTERS\n" + letters.substr(14),
       "was made by another version of Homofon (an earlier format; this one reads version 1): "
       "rebuild it"},
      {"an earlier language model", false, "HOMOFON-LM-1\n" + text.substr(14),
       "was made by another version of Homofon (an earlier format"},
      {"a later version", true, newer, "another version of Homofon (version 2; this one reads"},
      {"cut in half", true, letters.substr(0, letters.size() / 2), "checksum"},
      {"last byte cut", false, text.substr(0, text.size() - 1), "checksum"},
      {"one bit flipped", true, flipped, "checksum"},
      {"a byte added", true, letters + "x", "checksum"},
      // The container's own fields, forged.
      {"a kind of its own", true, Forged(letters, [](std::string& b) { PutU32At(b, kKindAt, 7); }),
       "is malformed (its kind)"},
      {"a code of 4 GB", true,
       Forged(letters, [](std::string& b) { PutU32At(b, kCodeAt, 0xFFFFFFFF); }),
       "the language's code"},
      {"a code in capitals", true, Forged(letters, [](std::string& b) { b[kCodeAt + 4] = 'X'; }),
       "the language's code"},
      {"a name with a line end", true,
       Forged(letters, [](std::string& b) { b[kNameAt + 4] = '\n'; }), "the language's name"},
      {"a name of 4 GB", false,
       Forged(text, [](std::string& b) { PutU32At(b, kNameAt, 0xFFFFFFFF); }),
       "the language's name"},
      {"1000 letters", true,
       Forged(letters, [](std::string& b) { PutU32At(b, kLetterCountAt, 1000); }), "letter count"},
      {"one letter to model", true,
       Forged(letters, [](std::string& b) { PutU32At(b, kLetterCountAt, 1); }), "letter count"},
      {"a letter twice", true,
       Forged(letters, [](std::string& b) { PutU32At(b, kLettersAt + 8, 'A'); }), "its letters"},
      {"a small letter that is another's capital", true,
       Forged(letters, [](std::string& b) { PutU32At(b, kLettersAt + 4, 'B'); }), "its letters"},
      {"the space as a letter", true,
       Forged(letters, [](std::string& b) { PutU32At(b, kLettersAt, ' '); }), "its letters"},
      {"a surrogate as a letter", true,
       Forged(letters, [](std::string& b) { PutU32At(b, kLettersAt + 4, 0xD800); }), "its letters"},
      {"a letter model with an alphabet", true,
       Forged(letters, [](std::string& b) { PutU32At(b, kLetterAlphabetAt, 1); }), "alphabet size"},
      {"an alphabet of 4 GB", false,
       Forged(text, [](std::string& b) { PutU32At(b, kTextAlphabetAt, 0xFFFFFFFF); }),
       "alphabet size"},
      {"a character twice", false,
       Forged(text, [](std::string& b) { PutU32At(b, kTextAlphabetAt + 8, 'a'); }), "its alphabet"},
      {"1000 figures", false,
       Forged(text, [](std::string& b) { PutU32At(b, kTextFiguresAt, 1000); }), "figure count"},
      {"a section larger than the file", true,
       Forged(letters,
              [](std::string& b) { PutU64At(b, AfterName(b, "own-costs"), 0xFFFFFFFFFFFF); }),
       "its sections"},
      {"bytes after the sections", true, Forged(letters, [](std::string& b) { b += "zz"; }),
       "bytes after its sections"},
      // A sound container holding what is not the model it says.
      {"a letter model for Homofon text", false, letters,
       "is a letter model, not a model of Homofon text"},
      {"a model of Homofon text for letters", true, text,
       "is a model of Homofon text, not a letter model"},
      {"a section missing", true,
       Rewritten(letters, [](ModelContents& c) { c.sections.erase(c.sections.begin() + 3); }),
       "no section 'coarse-costs'"},
      {"a figure of its own", true,
       Rewritten(letters,
                 [](ModelContents& c) {
                   // The container takes a figure of any name; it is the letter model's parser
                   // that refuses one it does not know. The row before this one erases the fourth
                   // section, so it depends on the order in which the sections are written.
                   c.head.figures.push_back({"mine", 1});
                 }),
       "a figure 'mine' that this kind of model does not hold"},
      {"a figure past 32 bits", false,
       Rewritten(text, [](ModelContents& c) { c.head.figures[0].value = 1ull << 40; }),
       "figure characters-needed"},
      {"a letter more than the tables hold", true,
       Rewritten(letters,
                 [](ModelContents& c) {
                   // Four letters would need 4^5 = 1024 costs, where the sections were written for
                   // 3^5 = 243.
                   c.head.language.letters.push_back({U'D', U'd'});
                 }),
       "table sizes"},
      {"more own costs than gaps", true,
       Rewritten(letters,
                 [](ModelContents& c) {
                   // Static, so that the bytes outlive the lambda: SetSection is handed a view,
                   // and Rewritten writes the container after the change has returned.
                   static std::string more;
                   // A gap takes at least one byte, so a section of n bytes holds n gaps at most,
                   // and n + 1 costs cannot match it.
                   more.assign(Section(c, "own-entries").size() + 1, '\x10');
                   SetSection(c, "own-costs", more);
                 }),
       "table sizes"},
      {"an own cost past the table", true,
       Rewritten(letters,
                 [](ModelContents& c) {
                   static std::string gaps;
                   // Swaps the first gap, one byte long, for the far one and keeps the rest. The
                   // number of gaps stays the same, so the size check passes and the index itself
                   // has to be caught. Four times seven set bits and four more make 2^32 - 1, far
                   // past the 243 costs.
                   gaps = far_gap + std::string(Section(c, "own-entries").substr(1));
                   SetSection(c, "own-entries", gaps);
                 }),
       "its costs"},
      {"a class out of range", false,
       Rewritten(text, [](ModelContents& c) { SetSection(c, "classes", out_of_range_classes); }),
       "a class out of range"},
      {"no classes", false, Rewritten(text, [](ModelContents& c) { c.head.figures[2].value = 0; }),
       "class count"},
      {"a full table of the wrong size", false,
       Rewritten(text, [](ModelContents& c) { SetSection(c, "full-costs", "abc"); }),
       "table sizes"},
  };
  for (const auto& c : cases) {
    // The two parsers return different types. Mapping the model away leaves one type to check,
    // with the error kept.
    Expected<void> read;
    if (c.letter_model) {
      read = ParseLetterModel(c.bytes).map([](const LetterModel&) {});
    } else {
      read = ParseModel(c.bytes).map([](const LanguageModel&) {});
    }
    // Reading error() is valid only on a failure, so a file that was accepted ends the test here.
    ASSERT_FALSE(read.has_value()) << c.name;
    EXPECT_EQ(read.error().kind, ErrorKind::kSystem) << c.name;
    EXPECT_NE(read.error().message.find(c.message), std::string::npos)
        << c.name << ": " << read.error().message;
  }
}

TEST(ModelFileTest, WhatIsWrittenReadsBackWithItsLanguage) {
  // A name with letters outside ASCII and with brackets, and the pair ẞ and ß, whose capital takes
  // three bytes in UTF-8 and the small letter two.
  const LanguageFacts polish{"pl", "Polski (język)", {{U'A', U'a'}, {U'Ą', U'ą'}, {U'ẞ', U'ß'}}};
  // A code with a hyphen and a digit, and letters without case, where capital and small are the
  // same. A letter may therefore repeat within its own pair, though not in another's.
  const LanguageFacts caseless{"he-1", "עברית", {{U'א', U'א'}, {U'ב', U'ב'}}};
  for (const LanguageFacts& language : {kLanguage, polish, caseless}) {
    for (const PlainForm plain : {PlainForm::kLetters, PlainForm::kLettersAndSpace}) {
      const LetterModel model = SmallLetterModel(language, plain);
      const std::string bytes = SerializeLetterModel(model);
      const Expected<LetterModel> read = ParseLetterModel(bytes);
      ASSERT_TRUE(read.has_value()) << language.code << ": " << read.error().message;
      EXPECT_EQ(read->language, language);
      EXPECT_EQ(read->plain, plain);
      EXPECT_EQ(read->letters, model.letters);
      EXPECT_TRUE(read->costs == model.costs) << language.code;
      // The head alone, from the first bytes, says the same; the container
      // written again is the same file.
      const Expected<ModelHead> head = ReadModelHead(std::string_view(bytes).substr(0, 200));
      // Only the first 200 bytes were given, so the head has to be readable without the checksum
      // of the whole file. That is what lets a file be identified without reading its tables.
      ASSERT_TRUE(head.has_value()) << head.error().message;
      EXPECT_EQ(head->kind, LetterModelKind(plain));
      EXPECT_EQ(head->language, language);
      // Reading and writing must give the same bytes, or the cases made with Rewritten would
      // differ from the sound file in more than their one change.
      EXPECT_EQ(WriteModelFile(ReadModelFile(bytes).value()), bytes);
    }
  }
  const LanguageModel text = SmallLanguageModel(polish);
  const std::string bytes = SerializeModel(text);
  const Expected<LanguageModel> read = ParseModel(bytes);
  ASSERT_TRUE(read.has_value()) << read.error().message;
  EXPECT_EQ(read->language, polish);
  EXPECT_EQ(read->characters, text.characters);
  EXPECT_EQ(read->characters_needed, 450u);
  EXPECT_EQ(read->counts, text.counts);
  // Covers what is not compared above, such as the classes and the two cost tables: a difference
  // there would change the bytes written.
  EXPECT_EQ(SerializeModel(*read), bytes);
}

// The stream is closed on return, so the file is complete before FindModels reads it. A failed
// write is not reported here; the catalogue's checks would show it.
void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

TEST(ModelCatalogueTest, FindsModelsByTheirLanguagesCodeInFolders) {
  testing::TemporaryDirectory user;
  testing::TemporaryDirectory shipped;
  // Two models share the code "la" and differ in name and letters, so the lookups can tell which
  // one was found.
  const LanguageFacts latin{"la", "Latin", {{U'A', U'a'}, {U'B', U'b'}}};
  const LanguageFacts latin_of_mine{"la", "Latin, my own", {{U'A', U'a'}, {U'C', U'c'}}};
  const LanguageFacts other{"xx-1", "Xx", {{U'X', U'x'}, {U'Y', U'y'}}};
  // A model is what it holds, whatever its file is called.
  WriteFile(shipped / "letters-la.model",
            SerializeLetterModel(SmallLetterModel(latin, PlainForm::kLetters)));
  WriteFile(shipped / "anything.model",
            SerializeLetterModel(SmallLetterModel(latin, PlainForm::kLettersAndSpace)));
  WriteFile(shipped / "letters-xx-1.model",
            SerializeLetterModel(SmallLetterModel(other, PlainForm::kLetters)));
  WriteFile(shipped / "language-la.model", SerializeModel(SmallLanguageModel(latin)));
  WriteFile(user / "mine.model",
            SerializeLetterModel(SmallLetterModel(latin_of_mine, PlainForm::kLetters)));
  // The whole magic and one byte of the version: it looks like a model at first and ends inside
  // the next field.
  WriteFile(user / "broken.model", "HOMOFON-MODEL\n\x01");
  // A sound model under another extension. It must be neither found nor listed as unreadable, and
  // the lookup of Homofon text for "xx-1" below expects none.
  WriteFile(user / "notes.txt", SerializeModel(SmallLanguageModel(other)));
  std::filesystem::create_directory(user / "folder.model");

  // The order of the folders is their rank, the user's before the shipped one. The folder that
  // does not exist is passed over and adds nothing to the unreadable files.
  const ModelCatalogue catalogue =
      FindModels({user.Path(), shipped.Path(), user / "no such folder"});
  // Four shipped and one of the user's. The hidden Latin letter model is still in the list; the
  // choice between the two is made on lookup.
  ASSERT_EQ(catalogue.models.size(), 5u);
  const struct {
    ModelKind kind;
    // Matched as a whole and against the code alone: "xx" does not find "xx-1", and the name
    // "Latin" finds nothing.
    const char* code;
    std::filesystem::path file;  // empty: none
  } lookups[] = {
      // The earlier folder's model of a language hides the later one's.
      {ModelKind::kLetters, "la", user / "mine.model"},
      {ModelKind::kLettersAndSpace, "la", shipped / "anything.model"},
      {ModelKind::kHomofonText, "la", shipped / "language-la.model"},
      {ModelKind::kLetters, "xx-1", shipped / "letters-xx-1.model"},
      {ModelKind::kHomofonText, "xx-1", {}},
      {ModelKind::kLetters, "xx", {}},
      {ModelKind::kLetters, "Latin", {}},
  };
  for (const auto& c : lookups) {
    // The pointer refers to an entry of the catalogue, or is null if there is none, so the
    // catalogue has to outlive it.
    const InstalledModel* found = FindModel(catalogue, c.kind, c.code);
    if (c.file.empty()) {
      EXPECT_EQ(found, nullptr) << c.code;
      continue;
    }
    ASSERT_NE(found, nullptr) << c.code;
    EXPECT_EQ(found->file, c.file) << c.code;
    EXPECT_EQ(found->head.kind, c.kind) << c.code;
  }
  EXPECT_EQ(FindModel(catalogue, ModelKind::kLetters, "la")->head.language.name, "Latin, my own");

  // One model a language, by code.
  std::vector<std::string> codes;
  // Unlike the full list, this leaves out the hidden shipped model: Latin appears once, with the
  // user's file.
  for (const InstalledModel* model : ModelsOfKind(catalogue, ModelKind::kLetters)) {
    codes.push_back(model->head.language.code + " " + PathToUtf8(model->file.filename()));
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"la mine.model", "xx-1 letters-xx-1.model"}));

  // What is named as a model and is none is told apart, with the reason.
  ASSERT_EQ(catalogue.unreadable.size(), 2u);
  // A directory is iterated in no set order, so these fixed places, like the codes above, need the
  // catalogue to order its files itself.
  EXPECT_EQ(catalogue.unreadable[0].file, user / "broken.model");
  EXPECT_NE(catalogue.unreadable[0].error.message.find("is cut short"), std::string::npos)
      << catalogue.unreadable[0].error.message;
  // A folder whose name ends like a model's is reported, where one without that ending would be of
  // no interest here.
  EXPECT_EQ(catalogue.unreadable[1].file, user / "folder.model");
  EXPECT_NE(catalogue.unreadable[1].error.message.find("not a regular file"), std::string::npos);

  // The names under which the build's models are looked up in the letter model tests. FindModels
  // does not depend on them, as "anything.model" shows: kind and language come from the head.
  EXPECT_EQ(ModelFileName(ModelKind::kHomofonText, "pl"), "language-pl.model");
  EXPECT_EQ(ModelFileName(ModelKind::kLetters, "en"), "letters-en.model");
  EXPECT_EQ(ModelFileName(ModelKind::kLettersAndSpace, "pl"), "letters-space-pl.model");
}

}  // namespace
}  // namespace homofon::attack
