// SPDX-License-Identifier: GPL-3.0-or-later
// The letter models: their training text, their file, and the built models
// against held-out text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "attack/model/letter_model.h"
#include "attack/model/model_catalogue.h"
#include "attack/model/model_file.h"
#include "attack/training/letter_training.h"
#include "attack/training/training_text.h"
#include "core/text/utf8_path.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temporary_directory.h"

namespace homofon::attack {
namespace {

// Binary mode keeps the bytes as they stand on disk, line ends included. A file that does not open
// gives an empty string and no error, so the caller has to check the size.
std::string ReadAll(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// For text known to be valid UTF-8: the result is taken with value(), without a check. Malformed
// bytes are tested through DecodeLenient instead.
Text U32(std::string_view utf8) { return DecodeUtf8(utf8).value(); }

// The two languages the build makes models of, as its description of them
// says ("en" or "pl").
LanguageFacts Facts(const std::string& code) {
  // Any code but "en" falls through to Polish. The order of the letters counts, since a letter's
  // index comes from its place: the nine Polish letters follow Z and so take 26 to 34.
  if (code == "en") return {"en", "English", LettersWithCase(U"ABCDEFGHIJKLMNOPQRSTUVWXYZ")};
  return {"pl", "Polish", LettersWithCase(U"ABCDEFGHIJKLMNOPQRSTUVWXYZĄĆĘŁŃÓŚŹŻ")};
}

// A model trained on a few lines: small enough that most 5-grams are unseen
// and take the back-off, as the real ones' rarer contexts do.
LetterModel SmallModel(const std::string& language, PlainForm plain) {
  // Two alphabets: text is folded to the bare letters, which still leaves single spaces between
  // words, and AppendLetters then turns it into indexes into `letters`. There the spaces are kept
  // or dropped, according to whether the model has one.
  const std::vector<char32_t> letters = ModelLetters(Facts(language), plain);
  const std::vector<char32_t> bare = ModelLetters(Facts(language), PlainForm::kLetters);
  // The same lines train both languages. For English the Polish line folds to plain letters
  // ("ZAZOLC GESLA JAZN"), for Polish it keeps its own.
  const std::vector<std::string> lines = {
      "The quick brown fox jumps over the lazy dog.",
      "Pack my box with five dozen liquor jugs; the dog sleeps on.",
      "Zażółć gęślą jaźń, a potem idź do domu i śpij.",
      "A stitch in time saves nine, and the quick fox saves ten.",
  };
  std::vector<std::uint8_t> training;
  for (const std::string& line : lines)
    AppendLetters(FoldToLetters(U32(line), bare), letters, training);
  std::vector<std::uint8_t> held_out;
  AppendLetters(FoldToLetters(U32("the lazy fox and the quick dog"), bare), letters, held_out);
  return TrainLetterModel(Facts(language), plain, training, held_out);
}

// Round trip through bytes, for trained tables and for one with no pattern that a compact form
// could lean on. `plain` is left at its default in the model made by hand.
TEST(LetterModelFileTest, WhatIsWrittenReadsBackEntryForEntry) {
  LetterModel by_hand;
  by_hand.language = {"xx", "Xx", {{U'A', U'a'}, {U'B', U'b'}, {U'Ż', U'ż'}}};
  by_hand.letters = {U'A', U'B', U'Ż'};
  // A zero, and a count too large for 32 bits: a writer or reader that narrowed counts would lose
  // 2^40 and fail the comparison below.
  by_hand.counts = {5, 0, 1ull << 40};
  by_hand.expected_cost = 12345;
  // The seed is fixed and the sequence of mt19937 is set by the standard, so a failure repeats
  // with the same bytes. The cast below keeps the low eight bits, so costs may take the whole
  // range from 0 to 255.
  std::mt19937 random(7);
  by_hand.costs.resize(3 * 3 * 3 * 3 * 3);
  for (std::uint8_t& cost : by_hand.costs) cost = static_cast<std::uint8_t>(random());

  const struct {
    const char* name;
    LetterModel model;
  } cases[] = {
      {"trained, English letters", SmallModel("en", PlainForm::kLetters)},
      {"trained, Polish letters and space", SmallModel("pl", PlainForm::kLettersAndSpace)},
      {"made by hand, no back-off given", by_hand},
  };
  for (const auto& c : cases) {
    const std::string bytes = SerializeLetterModel(c.model);
    const Expected<LetterModel> read = ParseLetterModel(bytes);
    ASSERT_TRUE(read.has_value()) << c.name << ": " << read.error().message;
    EXPECT_EQ(read->language, c.model.language) << c.name;
    EXPECT_EQ(read->plain, c.model.plain) << c.name;
    EXPECT_EQ(read->letters, c.model.letters) << c.name;
    EXPECT_EQ(read->counts, c.model.counts) << c.name;
    EXPECT_EQ(read->expected_cost, c.model.expected_cost) << c.name;
    // The tables are large: 36 symbols give 36^5 = 60,466,176 costs. The sizes are compared first,
    // and the contents as a bool, so that a failure prints the case's name and not pieces of two
    // tables.
    ASSERT_EQ(read->costs.size(), c.model.costs.size()) << c.name;
    EXPECT_TRUE(read->costs == c.model.costs) << c.name;
    // Written again, the same bytes: nothing is lost or reordered.
    EXPECT_EQ(SerializeLetterModel(*read), bytes) << c.name;
  }
}

TEST(LetterModelFileTest, TrainedCostsAreProbabilitiesOfEveryContext) {
  const LetterModel model = SmallModel("en", PlainForm::kLettersAndSpace);
  // 26 letters and the space make 27, so the table has 27^5 = 14,348,907 costs and the loop below
  // visits 27^4 = 531,441 contexts.
  const std::size_t radix = model.LetterCount();
  ASSERT_EQ(model.costs.size(), radix * radix * radix * radix * radix);
  // Each context's letters share out a whole, but for the rounding of each
  // cost to a sixteenth of a bit.
  for (std::size_t context = 0; context < model.costs.size() / radix; ++context) {
    // The last letter is the lowest digit of the index, so the costs of one context lie side by
    // side from context * radix. A cost is a negative logarithm: at sixteen steps to a bit, 32 is
    // two bits, a probability of 1/4.
    double total = 0;
    for (std::size_t e = 0; e < radix; ++e) {
      total += std::exp2(-model.costs[context * radix + e] / double{kLetterCostScale});
    }
    // A whole step of a sixteenth of a bit is a factor of 2^(1/16), about 1.044, so the limits
    // hold even if rounding moved the costs of a context one step the same way. ASSERT stops at
    // the first bad context rather than reporting thousands.
    ASSERT_GT(total, 0.95) << context;
    ASSERT_LT(total, 1.05) << context;
  }
  // Seen text is cheaper than the same letters never seen in that order.
  const auto cost_of = [&](std::string_view five) {
    // Reads the five letters as digits in base 27, the first one highest, and so prices the fifth
    // letter after the four before it. The letters must belong to the model: an index of -1 would
    // wrap to a huge number in the cast.
    std::size_t index = 0;
    for (const char c : five)
      index = index * radix + static_cast<std::size_t>(LetterIndex(model, c));
    return model.costs[index];
  };
  // "QUICK" prices K after QUIC, which the training lines hold twice; "QUIKC" prices C after QUIK,
  // which they do not hold. The next pair does the same across a space, which is why this model
  // has one.
  EXPECT_LT(cost_of("QUICK"), cost_of("QUIKC"));
  EXPECT_LT(cost_of("E LAZ"), cost_of("E ZLA"));
}

TEST(LetterIndexTest, CaseFoldsTheLanguagesLetters) {
  // Language and letters, with the form for the Polish one, are filled in here and the cost tables
  // stay empty: looking up an index needs no trained model.
  LetterModel english;
  english.language = Facts("en");
  english.letters = ModelLetters(english.language, PlainForm::kLetters);
  LetterModel polish;
  polish.language = Facts("pl");
  polish.plain = PlainForm::kLettersAndSpace;
  polish.letters = ModelLetters(polish.language, PlainForm::kLettersAndSpace);
  // Whatever letters a model's language has: its case pairs fold them.
  LetterModel greek;
  greek.language = {"el", "Greek", {{U'Α', U'α'}, {U'Σ', U'σ'}, {U'Ω', U'ω'}}};
  greek.letters = ModelLetters(greek.language, PlainForm::kLetters);
  // 26 for A to Z; for Polish 26 + 9 + 1 = 36, with the space last at index 35.
  ASSERT_EQ(english.LetterCount(), 26u);
  ASSERT_EQ(polish.LetterCount(), 36u);
  // The signs @ [ ` { stand directly before and after A-Z and a-z in ASCII, so a range check that
  // is off by one shows here. A tab is not the space, the Latin a is not the Greek alpha, and
  // accented letters outside the alphabet give -1: unlike FoldToLetters, this lookup does not
  // strip accents.
  const struct {
    const LetterModel& model;
    char32_t c;
    int index;
  } cases[] = {
      {english, U'A', 0},  {english, U'a', 0},  {english, U'z', 25}, {english, U'Z', 25},
      {english, U'q', 16}, {english, U' ', -1}, {english, U'ą', -1}, {english, U'1', -1},
      {english, U'@', -1}, {english, U'[', -1}, {english, U'`', -1}, {english, U'{', -1},
      {polish, U'a', 0},   {polish, U'Ą', 26},  {polish, U'ą', 26},  {polish, U'ć', 27},
      {polish, U'Ę', 28},  {polish, U'ł', 29},  {polish, U'Ł', 29},  {polish, U'ń', 30},
      {polish, U'ó', 31},  {polish, U'Ó', 31},  {polish, U'ś', 32},  {polish, U'ź', 33},
      {polish, U'ż', 34},  {polish, U'Ż', 34},  {polish, U' ', 35},  {polish, U'\t', -1},
      {polish, U'é', -1},  {polish, U'ß', -1},  {polish, U'Ÿ', -1},  {greek, U'α', 0},
      {greek, U'Α', 0},    {greek, U'σ', 1},    {greek, U'ω', 2},    {greek, U'a', -1},
      {greek, U' ', -1},
  };
  for (const auto& c : cases) {
    // The character is printed as its code point number, which tells look-alikes such as the Latin
    // and Greek A apart.
    EXPECT_EQ(LetterIndex(c.model, c.c), c.index) << static_cast<std::uint32_t>(c.c);
  }
}

TEST(TrainingTextTest, TextFoldsToWhatSomeoneEncipheringWouldWrite) {
  // An apostrophe vanishes without a gap (DONT), while dashes, digits and white space leave at
  // most one space between words and none at the ends. An accent is dropped only where the
  // language lacks the letter: ó becomes O in English and stays Ó in Polish. ß becomes SS, and
  // Greek words leave nothing in an English text.
  const struct {
    const char* language;
    const char* text;
    const char* folded;
  } cases[] = {
      {"en", "Don’t stop — café, 1913!", "DONT STOP CAFE"},
      {"en", "  naïve\tStraße\n\n", "NAIVE STRASSE"},
      {"en", "Zażółć gęślą jaźń", "ZAZOLC GESLA JAZN"},
      {"pl", "Zażółć gęślą jaźń", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ"},
      {"pl", "«Ein Tag» — ÉTÉ?", "EIN TAG ETE"},
      {"en", " -- 42 -- ", ""},
      {"en", "Γειά σου world", "WORLD"},
  };
  for (const auto& c : cases) {
    // The alphabet here is of letters alone, yet the expected text has spaces: folding keeps the
    // word breaks, and the alphabet given to AppendLetters decides on them later.
    EXPECT_EQ(EncodeUtf8(
                  FoldToLetters(U32(c.text), ModelLetters(Facts(c.language), PlainForm::kLetters))),
              c.folded)
        << c.text;
  }
  // Texts appended one after another: a space between them where the model
  // has one, none inside a model of letters alone.
  const std::vector<char32_t> spaced = ModelLetters(Facts("en"), PlainForm::kLettersAndSpace);
  const std::vector<char32_t> bare = ModelLetters(Facts("en"), PlainForm::kLetters);
  std::vector<std::uint8_t> with_space;
  std::vector<std::uint8_t> without;
  // Two calls on the same output, so that the join between texts is tested as well as the space
  // within one.
  for (const char* text : {"AB C", "D"}) {
    AppendLetters(U32(text), spaced, with_space);
    AppendLetters(U32(text), bare, without);
  }
  // A B space C, then a joining space and D, with the space at 26. The first text gets no space
  // before it, as the output was still empty.
  EXPECT_EQ(with_space, (std::vector<std::uint8_t>{0, 1, 26, 2, 26, 3}));
  EXPECT_EQ(without, (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

// In the HTML case the title, script, header and footer give no passages, nor does the paragraph
// inside the comment. Entities are decoded, the contents of kbd drop out and leave "Naciśnij ,
// potem", and a br ends one passage and begins the next.
TEST(TrainingTextTest, PassagesComeOutOfTheirMarkup) {
  const struct {
    const char* name;
    TrainingTextKind kind;
    // In the dictionary case the headword, the bracketed notes, the "(Gram.)" label and the
    // "--Bacon." after a quotation go, but a dash with spaces around it stays. Braces, stars and
    // stray quotes are taken out of words, and a blank line starts a new passage. Among the
    // glosses, the indented notice is skipped although it has a bar, as is an entry without one.
    const char* text;
    // In order, and with no empty passages: the two % lines in a row among the sayings add
    // nothing, and line ends within a saying are kept.
    std::vector<std::string> passages;
  } cases[] = {
      {"sayings",
       TrainingTextKind::kSayings,
       "One.\n%\nTwo\nlines.\n%\n%\nThree.",
       {"One.", "Two\nlines.", "Three."}},
      {"html",
       TrainingTextKind::kHtml,
       "<html><head><title>T</title><script>var a = 1;</script></head><body>"
       "<header><p>Menu</p></header><h1 id=\"x\">Tytuł</h1>"
       "<p>Ala &amp; kot&#261; i&nbsp;pies<!-- <p>not this</p> --></p>"
       "<p>Naciśnij <kbd>Ctrl</kbd>, potem<br/>dalej</p>"
       "<footer><p>debug</p></footer></body></html>",
       {"Tytuł", "Ala & kotą i pies", "Naciśnij , potem", "dalej"}},
      {"dictionary",
       TrainingTextKind::kDictionary,
       "Word \\Wo*rd\\, n. [AS. word, cf.\n"
       "   L. verbum.] (Gram.) A spoken sound; {Dis*course\"}. --Bacon.\n"
       "   [1913 Webster]\n"
       "\n"
       "   2. A promise -- a pledge.\n",
       {"A spoken sound; Discourse.", "2. A promise -- a pledge."}},
      {"glosses",
       TrainingTextKind::kGlosses,
       "  1 This software and database is provided | as is\n"
       "00001740 03 n 01 entity 0 003 ~ 00001930 n 0000 | that which is perceived  \n"
       "00001930 03 n 01 no_gloss 0 000\n",
       {"that which is perceived"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> passages;
    for (const Text& passage : TrainingPassages(U32(c.text), c.kind)) {
      passages.push_back(EncodeUtf8(passage));
    }
    EXPECT_EQ(passages, c.passages) << c.name;
  }
}

TEST(TrainingTextTest, EnglishLeftInAPolishManualIsTold) {
  // "to" is a word in both languages, so it must not make the fifth line English, and "The" must
  // not do so for the last one, which goes on in Polish letters.
  const struct {
    const char* text;
    bool english;
  } cases[] = {
      {"Hides selected rows, columns or individual sheets.", true},
      {"Choose this command to show previously hidden rows.", true},
      {"Wybierz Format - Wiersze.", false},
      {"Ustawia wysokość wiersza i ukrywa lub pokazuje zaznaczone wiersze.", false},
      {"Zaznacz to, co chcesz.", false},
      {"The ąę", false},
  };
  // The second argument is the alphabet of the language the manual is in, as capitals.
  const std::vector<char32_t> polish = Capitals(Facts("pl"));
  for (const auto& c : cases) EXPECT_EQ(LooksEnglish(U32(c.text), polish), c.english) << c.text;
}

TEST(TrainingTextTest, InvalidBytesBreakWordsAndNothingElse) {
  // The literal is split because a hex escape takes in as many hex digits as follow, and c is one.
  // FF occurs nowhere in UTF-8 and becomes one U+FFFD; C4 85 is a sound ą and is kept.
  EXPECT_EQ(DecodeLenient("ab\xFF"
                          "c\xC4\x85"),
            U"ab\uFFFDcą");
  // The first two bytes of a three-byte character whose third is missing: each gives its own
  // U+FFFD, not one for the pair.
  EXPECT_EQ(DecodeLenient("\xE2\x82"), U"\uFFFD\uFFFD");
}

// The models the build made, and the text it held out of them.
class BuiltLetterModelTest : public ::testing::TestWithParam<std::tuple<const char*, PlainForm>> {};

// Needs the models and the held-out text on disk, under the two directories the build defines.
TEST_P(BuiltLetterModelTest, RealTextCostsLessThanItsScramble) {
  const std::string language = std::get<0>(GetParam());
  const PlainForm plain = std::get<1>(GetParam());
  const std::filesystem::path file =
      HOMOFON_BIN_DIR "/" + ModelFileName(LetterModelKind(plain), language);
  const Expected<LetterModel> model = LoadLetterModel(file, plain);
  ASSERT_TRUE(model.has_value()) << model.error().message;
  EXPECT_EQ(model->language, Facts(language));
  EXPECT_EQ(model->letters, ModelLetters(Facts(language), plain));
  // The file keeps the table compactly: well under its dense size.
  EXPECT_LT(std::filesystem::file_size(file), model->costs.size() / 2);
  // expected_cost counts 256ths of a cost step. At sixteen steps to a bit, one bit is 4096, so the
  // limits below stand for stored values between 6144 and 14336.
  const double expected_bits = model->expected_cost / 256.0 / kLetterCostScale;
  EXPECT_GT(expected_bits, 1.5);
  EXPECT_LT(expected_bits, 3.5);

  const std::string held_out =
      ReadAll(HOMOFON_HELD_OUT_DIR "/held-out-letters-" + language + ".txt");
  // Also catches a file that could not be opened, which ReadAll returns as empty.
  ASSERT_GT(held_out.size(), 100000u);
  std::vector<std::uint8_t> text;
  std::size_t line_start = 0;
  // Takes whole lines until at least 50000 symbols are gathered, so the text may run a little
  // over. A last line without a line end is not read.
  for (std::size_t end = held_out.find('\n'); end != std::string::npos && text.size() < 50000;
       line_start = end + 1, end = held_out.find('\n', line_start)) {
    const Text line = U32(std::string_view(held_out).substr(line_start, end - line_start));
    // A passage a line, as the model's letters and single spaces.
    ASSERT_FALSE(line.empty());
    // front() and back() need a line that is not empty, which the check before this one ensures.
    ASSERT_NE(line.front(), U' ');
    ASSERT_NE(line.back(), U' ');
    ASSERT_EQ(line.find(U"  "), Text::npos);
    // The alphabet with the space is used for both forms, because one held-out file per language
    // serves both. For a model of letters alone, AppendLetters drops the spaces below.
    const std::vector<char32_t> spaced = ModelLetters(Facts(language), PlainForm::kLettersAndSpace);
    for (const char32_t c : line) {
      ASSERT_NE(std::find(spaced.begin(), spaced.end(), c), spaced.end()) << EncodeUtf8(line);
    }
    AppendLetters(line, model->letters, text);
  }
  // Shuffling keeps how often each letter occurs, so the difference in cost comes from the order
  // alone. The standard does not fix how shuffle uses the generator, so the result may differ
  // between libraries, and the check leaves a margin instead of naming exact costs.
  std::vector<std::uint8_t> scrambled = text;
  std::shuffle(scrambled.begin(), scrambled.end(), std::mt19937(1));
  // The means are in the same unit as expected_cost, so 256 * kLetterCostScale in the check below
  // is one whole bit a letter.
  const std::uint32_t real = MeanLetterCost(*model, text);
  const std::uint32_t scramble = MeanLetterCost(*model, scrambled);
  // Prose is a bit or two a letter cheaper than the same letters at random.
  EXPECT_LT(real + 256 * kLetterCostScale, scramble) << real << " " << scramble;
}

// Two languages by two forms give the four models. The values are in the order that the test
// unpacks them: language, then form.
INSTANTIATE_TEST_SUITE_P(FourModels, BuiltLetterModelTest,
                         ::testing::Combine(::testing::Values("en", "pl"),
                                            ::testing::Values(PlainForm::kLetters,
                                                              PlainForm::kLettersAndSpace)));

TEST(LoadLetterModelTest, OnlyARegularFileOfTheFormAskedFor) {
  const std::filesystem::path built =
      HOMOFON_BIN_DIR "/" + ModelFileName(ModelKind::kLetters, "en");
  testing::TemporaryDirectory directory;
  // Sound files asked for in the wrong form. The message must name what the file is and what was
  // wanted, and give its path, so that a user can tell which file to change.
  const struct {
    std::filesystem::path file;
    PlainForm plain;
    const char* message;
  } others[] = {
      {built, PlainForm::kLettersAndSpace, "of letters alone, not of letters and the space"},
      {HOMOFON_BIN_DIR "/" + ModelFileName(ModelKind::kLettersAndSpace, "en"), PlainForm::kLetters,
       "of letters and the space, not of letters alone"},
      {HOMOFON_BIN_DIR "/" + ModelFileName(ModelKind::kHomofonText, "en"), PlainForm::kLetters,
       "is a model of Homofon text, not a letter model"},
  };
  for (const auto& c : others) {
    const Expected<LetterModel> read = LoadLetterModel(c.file, c.plain);
    ASSERT_FALSE(read.has_value()) << c.message;
    EXPECT_EQ(read.error().kind, ErrorKind::kSystem);
    EXPECT_NE(read.error().message.find(c.message), std::string::npos) << read.error().message;
    EXPECT_NE(read.error().message.find(PathToUtf8(c.file)), std::string::npos);
  }

  for (const testing::HostileCase& hostile : testing::HostileCases()) {
    const std::filesystem::path file =
        directory / ("hostile-" + std::to_string(static_cast<int>(hostile.kind)));
    // A case that cannot be set up on this system is passed over, so how many run depends on the
    // platform and its permissions.
    if (!testing::PlaceHostile(hostile.kind, file)) continue;
    const Expected<LetterModel> refused = LoadLetterModel(file, PlainForm::kLetters);
    ASSERT_FALSE(refused.has_value()) << hostile.name;
    EXPECT_EQ(refused.error().kind, ErrorKind::kSystem) << hostile.name;
    EXPECT_NE(refused.error().message.find("the model " + PathToUtf8(file)), std::string::npos)
        << refused.error().message;
  }
  // A copy of a sound model, lengthened to one byte past the limit. The text checked below shows
  // that the size was the reason for the refusal and not the added bytes.
  const std::filesystem::path large = directory / "large.model";
  std::filesystem::copy_file(built, large);
  std::filesystem::resize_file(large, kMaxModelBytes + 1);
  const Expected<LetterModel> too_large = LoadLetterModel(large, PlainForm::kLetters);
  ASSERT_FALSE(too_large.has_value());
  EXPECT_NE(too_large.error().message.find("larger than any model"), std::string::npos)
      << too_large.error().message;
}

}  // namespace
}  // namespace homofon::attack
