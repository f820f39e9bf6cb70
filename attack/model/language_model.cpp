// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/model/language_model.h"

#include "attack/model/model_bytes.h"

namespace homofon::attack {

namespace {

// Turns a language model into the bytes of a model file and back. Small numbers travel as named
// figures in the head, tables as named sections, and a letter model over the folded classes may
// follow as a fifth section. Parsing goes from the outside in: kind, names, ranges of the figures,
// sizes of the tables, then the values that must stay in range. A failed check returns an error,
// so a caller never gets a half-filled model.
constexpr std::uint32_t kMaxClasses = 64;

// SerializeModel and ParseModel both go by these names, so files already written depend on their
// spelling.
constexpr std::string_view kCharactersNeeded = "characters-needed";
constexpr std::string_view kTrainedCharacters = "trained-characters";
constexpr std::string_view kFoldedClasses = "folded-classes";
constexpr std::string_view kHeldOutFoldedCost = "held-out-folded-cost";
constexpr std::string_view kHeldOutFullCost = "held-out-full-cost";
constexpr std::string_view kClasses = "classes";
constexpr std::string_view kCounts = "counts";
constexpr std::string_view kFoldedCosts = "folded-costs";
constexpr std::string_view kFullCosts = "full-costs";
constexpr std::string_view kFoldedFive = "folded-five";

}  // namespace

std::string SerializeModel(const LanguageModel& model) {
  ModelBytesWriter counts;
  // Counts are wider than a byte and go through the writer one by one, four bytes each; the class
  // and cost tables hold one byte an entry and are taken as they are.
  for (const std::uint32_t count : model.counts) counts.U32(count);
  ModelContents contents;
  contents.head.kind = ModelKind::kHomofonText;
  contents.head.language = model.language;
  contents.head.alphabet = model.characters;
  contents.head.figures = {{std::string(kCharactersNeeded), model.characters_needed},
                           {std::string(kTrainedCharacters), model.training_characters},
                           {std::string(kFoldedClasses), model.class_count},
                           {std::string(kHeldOutFoldedCost), model.expected_folded_cost},
                           {std::string(kHeldOutFullCost), model.expected_full_cost}};
  contents.sections = {{std::string(kClasses), AsBytes(model.class_of)},
                       {std::string(kCounts), counts.Out()},
                       {std::string(kFoldedCosts), AsBytes(model.folded_costs)},
                       {std::string(kFullCosts), AsBytes(model.full_costs)}};
  const std::string five = model.HasFoldedFive() ? SerializeLetterModel(model.folded_five) : "";
  // The section is left out altogether when the model has no such table, since ParseModel tells
  // the two layouts apart by the number of sections.
  if (!five.empty()) contents.sections.push_back({std::string(kFoldedFive), five});
  return WriteModelFile(contents);
}

Expected<LanguageModel> ParseModel(std::string_view bytes) {
  Expected<ModelContents> contents = ReadModelFile(bytes);
  if (!contents) return tl::unexpected(contents.error());
  // Checked before the names, so that a model of another kind gets an error that says so rather
  // than one about its contents.
  if (contents->head.kind != ModelKind::kHomofonText) {
    return Fail(ErrorKind::kSystem, "is a letter model, not a model of Homofon text");
  }
  // Five sections mean that the folded table of five should be there. Any other number is held to
  // the four names that every model has.
  const bool five = contents->sections.size() == 5;
  const auto figures = {kCharactersNeeded, kTrainedCharacters, kFoldedClasses, kHeldOutFoldedCost,
                        kHeldOutFullCost};
  if (Expected<void> names =
          five ? ExpectNames(*contents, figures,
                             {kClasses, kCounts, kFoldedCosts, kFullCosts, kFoldedFive})
               : ExpectNames(*contents, figures, {kClasses, kCounts, kFoldedCosts, kFullCosts});
      !names) {
    return tl::unexpected(names.error());
  }
  const ModelHead& head = contents->head;
  // The figures are kept in fields of 32 bits.
  for (const ModelFigure& figure : head.figures) {
    // Must come before the casts below, which would cut a larger value down without notice:
    // 4294967296 would become 0.
    if (figure.value > UINT32_MAX) return tl::unexpected(Malformed("figure " + figure.name));
  }
  LanguageModel model;
  model.language = head.language;
  model.characters = head.alphabet;
  model.characters_needed = static_cast<std::uint32_t>(FigureValue(head, kCharactersNeeded));
  model.training_characters = static_cast<std::uint32_t>(FigureValue(head, kTrainedCharacters));
  model.class_count = static_cast<std::uint32_t>(FigureValue(head, kFoldedClasses));
  model.expected_folded_cost = static_cast<std::uint32_t>(FigureValue(head, kHeldOutFoldedCost));
  model.expected_full_cost = static_cast<std::uint32_t>(FigureValue(head, kHeldOutFullCost));
  // The upper bound also keeps the product of four class counts small: 64 classes give 16777216
  // folded costs at most.
  if (model.class_count == 0 || model.class_count > kMaxClasses) {
    return tl::unexpected(Malformed("class count"));
  }

  // Every table is held to the size the alphabet and the classes give before
  // it is copied.
  const std::size_t radix = model.Radix();
  const std::size_t k = model.class_count;
  const std::string_view class_of = SectionBytes(*contents, kClasses);
  const std::string_view counts = SectionBytes(*contents, kCounts);
  const std::string_view folded_costs = SectionBytes(*contents, kFoldedCosts);
  const std::string_view full_costs = SectionBytes(*contents, kFullCosts);
  // With a radix of 27 and 20 classes, for example, this asks for 27 classes, 108 bytes of counts,
  // 160000 folded costs and 19683 full costs.
  if (class_of.size() != radix || counts.size() != 4 * radix ||
      folded_costs.size() != k * k * k * k || full_costs.size() != radix * radix * radix) {
    return tl::unexpected(Malformed("table sizes"));
  }
  for (const char c : class_of) {
    // Classes are numbered from 0, so with 20 of them the highest allowed is 19. A greater one
    // would point outside the tables that are sized by the class count.
    if (static_cast<unsigned char>(c) >= model.class_count) {
      return tl::unexpected(Malformed("a class out of range"));
    }
  }
  model.class_of.assign(class_of.begin(), class_of.end());
  ModelBytesReader count_reader(counts);
  // The size check above ensures that the section holds exactly this many numbers of four bytes.
  for (std::size_t i = 0; i < radix; ++i) model.counts.push_back(count_reader.U32());
  model.folded_costs.assign(folded_costs.begin(), folded_costs.end());
  model.full_costs.assign(full_costs.begin(), full_costs.end());
  if (five) {
    Expected<LetterModel> folded_five = ParseLetterModel(SectionBytes(*contents, kFoldedFive));
    if (!folded_five) return tl::unexpected(folded_five.error());
    // The nested model parses on its own terms, so it must still be matched to this one: its
    // letters stand for the folded classes, and there must be as many of them as there are
    // classes.
    if (folded_five->LetterCount() != k || folded_five->plain != PlainForm::kLetters) {
      return tl::unexpected(Malformed("its folded table of five"));
    }
    model.folded_five = std::move(*folded_five);
  }
  return model;
}

}  // namespace homofon::attack
