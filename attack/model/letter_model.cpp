// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/model/letter_model.h"

#include <algorithm>
#include <limits>

#include "attack/model/model_bytes.h"

namespace homofon::attack {

namespace {

// Polish letters and the space are 36; a few more leave room for another
// language without letting a file ask for a table past 40^5 = 102 MB.
constexpr std::size_t kMaxLetters = 40;

constexpr std::string_view kHeldOutCost = "held-out-cost";
constexpr std::string_view kCounts = "counts";
constexpr std::string_view kBackOffCosts = "back-off-costs";
constexpr std::string_view kBackOffPenalties = "back-off-penalties";
constexpr std::string_view kCoarseCosts = "coarse-costs";
constexpr std::string_view kOwnEntries = "own-entries";
constexpr std::string_view kOwnCosts = "own-costs";

std::size_t Power(std::size_t base, int exponent) {
  std::size_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

// The dense table the back-off gives: entry a b c d e is the cost of e after
// b c d plus the penalty of a b c d, capped at 255. Built a context's L bytes
// at a time and appended, so that the 60 M bytes of Polish with the space are
// written once, not zeroed first: the first touch of the pages is most of the
// time it takes.
std::vector<std::uint8_t> BackOffTable(std::size_t letters, const std::vector<std::uint8_t>& lower,
                                       const std::vector<std::uint8_t>& penalties) {
  const std::size_t contexts = Power(letters, 4);
  const std::size_t lower_contexts = contexts / letters;
  std::vector<std::uint8_t> costs;
  costs.reserve(contexts * letters);
  std::uint8_t row[kMaxLetters];
  for (std::size_t context = 0; context < contexts; ++context) {
    const std::uint8_t* from = lower.data() + (context % lower_contexts) * letters;
    const std::uint8_t penalty = penalties[context];
    for (std::size_t e = 0; e < letters; ++e) {
      // A saturating add: a sum that wraps is smaller than either term.
      const auto sum = static_cast<std::uint8_t>(from[e] + penalty);
      row[e] = sum < penalty ? 255 : sum;
    }
    costs.insert(costs.end(), row, row + letters);
  }
  return costs;
}

// Walks the gaps between the `own` entries that the back-off does not give,
// calling `entry(i, index)` for each in turn, and says whether they are
// sound: each index inside a table of `entries`, and the last gap ending
// where the costs begin. Walked once to check, before the table is made, and
// once to fill it, so that no list of the indexes is kept between.
template <class Entry>
bool ForEachOwnEntry(std::string_view gaps, std::uint32_t own, std::size_t entries,
                     const Entry& entry) {
  ModelBytesReader in(gaps);
  std::uint64_t next = 0;
  for (std::uint32_t i = 0; i < own; ++i) {
    const std::uint64_t index = next + in.Varint();
    if (!in.Ok() || index >= entries) return false;
    entry(i, static_cast<std::size_t>(index));
    next = index + 1;
  }
  return in.AtEnd();
}

}  // namespace

int LetterIndex(const LetterModel& model, char32_t c) {
  if (c == U' ') {
    const bool spaced = model.plain == PlainForm::kLettersAndSpace && !model.letters.empty();
    return spaced ? static_cast<int>(model.letters.size() - 1) : -1;
  }
  const std::vector<CasePair>& pairs = model.language.letters;
  for (std::size_t i = 0; i < pairs.size() && i < model.letters.size(); ++i) {
    if (pairs[i].capital == c || pairs[i].small == c) return static_cast<int>(i);
  }
  return -1;
}

ModelKind LetterModelKind(PlainForm plain) {
  return plain == PlainForm::kLettersAndSpace ? ModelKind::kLettersAndSpace : ModelKind::kLetters;
}

std::string SerializeLetterModel(const LetterModel& model) {
  const std::size_t letters = model.LetterCount();
  const std::size_t contexts = Power(letters, 4);
  std::vector<std::uint8_t> lower = model.back_off_costs;
  std::vector<std::uint8_t> penalties = model.back_off_penalties;
  if (lower.size() != contexts || penalties.size() != contexts) {
    // No back-off given: the cheapest entry of each b c d e, no penalty. Every
    // entry still round-trips; the file is only larger.
    lower.assign(contexts, 255);
    for (std::size_t i = 0; i < model.costs.size(); ++i) {
      std::uint8_t& low = lower[i % contexts];
      low = std::min(low, model.costs[i]);
    }
    penalties.assign(contexts, 0);
  }

  // A model without a coarse table of its own starts the search on its
  // back-off.
  const std::vector<std::uint8_t>& coarse =
      model.coarse_costs.size() == contexts ? model.coarse_costs : lower;

  // The entries the back-off does not give, as gaps between their indexes
  // (most are a few bytes apart, one byte each), then their costs.
  const std::vector<std::uint8_t> backed_off = BackOffTable(letters, lower, penalties);
  ModelBytesWriter gaps;
  std::string own_costs;
  std::uint64_t next = 0;
  for (std::size_t i = 0; i < model.costs.size() && i < backed_off.size(); ++i) {
    if (model.costs[i] == backed_off[i]) continue;
    gaps.Varint(i - next);
    own_costs.push_back(static_cast<char>(model.costs[i]));
    next = i + 1;
  }
  ModelBytesWriter counts;
  for (std::size_t i = 0; i < letters; ++i)
    counts.U64(i < model.counts.size() ? model.counts[i] : 0);

  ModelContents contents;
  contents.head.kind = LetterModelKind(model.plain);
  contents.head.language = model.language;
  contents.head.figures = {{std::string(kHeldOutCost), model.expected_cost}};
  contents.sections = {{std::string(kCounts), counts.Out()},
                       {std::string(kBackOffCosts), AsBytes(lower)},
                       {std::string(kBackOffPenalties), AsBytes(penalties)},
                       {std::string(kCoarseCosts), AsBytes(coarse)},
                       {std::string(kOwnEntries), gaps.Out()},
                       {std::string(kOwnCosts), own_costs}};
  return WriteModelFile(contents);
}

Expected<LetterModel> ParseLetterModel(std::string_view bytes) {
  Expected<ModelContents> contents = ReadModelFile(bytes);
  if (!contents) return tl::unexpected(contents.error());
  const ModelHead& head = contents->head;
  if (head.kind == ModelKind::kHomofonText) {
    return Fail(ErrorKind::kSystem, "is a model of Homofon text, not a letter model");
  }
  if (Expected<void> names = ExpectNames(
          *contents, {kHeldOutCost},
          {kCounts, kBackOffCosts, kBackOffPenalties, kCoarseCosts, kOwnEntries, kOwnCosts});
      !names) {
    return tl::unexpected(names.error());
  }
  LetterModel model;
  model.language = head.language;
  model.plain =
      head.kind == ModelKind::kLettersAndSpace ? PlainForm::kLettersAndSpace : PlainForm::kLetters;
  model.letters = Capitals(head.language);
  if (model.plain == PlainForm::kLettersAndSpace) model.letters.push_back(U' ');
  const std::size_t letters = model.LetterCount();
  if (letters > kMaxLetters) return tl::unexpected(Malformed("letter count"));
  const std::uint64_t expected_cost = FigureValue(head, kHeldOutCost);
  if (expected_cost > UINT32_MAX) return tl::unexpected(Malformed("figure held-out-cost"));
  model.expected_cost = static_cast<std::uint32_t>(expected_cost);

  // Every section is held to the size the letters give before a table is
  // made from it: a file forged with a right checksum must cost no more
  // memory to refuse than its own size.
  const std::size_t contexts = Power(letters, 4);
  const std::size_t entries = contexts * letters;
  const std::string_view counts = SectionBytes(*contents, kCounts);
  const std::string_view lower = SectionBytes(*contents, kBackOffCosts);
  const std::string_view penalties = SectionBytes(*contents, kBackOffPenalties);
  const std::string_view coarse = SectionBytes(*contents, kCoarseCosts);
  const std::string_view gaps = SectionBytes(*contents, kOwnEntries);
  const std::string_view own_costs = SectionBytes(*contents, kOwnCosts);
  if (counts.size() != 8 * letters || lower.size() != contexts || penalties.size() != contexts ||
      coarse.size() != contexts) {
    return tl::unexpected(Malformed("table sizes"));
  }
  // Each own cost takes a byte of gap at least.
  const std::size_t own = own_costs.size();
  if (own > entries || own > gaps.size()) return tl::unexpected(Malformed("table sizes"));
  if (!ForEachOwnEntry(gaps, static_cast<std::uint32_t>(own), entries,
                       [](std::size_t, std::size_t) {})) {
    return tl::unexpected(Malformed("its costs"));
  }

  ModelBytesReader count_reader(counts);
  for (std::size_t i = 0; i < letters; ++i) model.counts.push_back(count_reader.U64());
  model.back_off_costs.assign(lower.begin(), lower.end());
  model.back_off_penalties.assign(penalties.begin(), penalties.end());
  model.coarse_costs.assign(coarse.begin(), coarse.end());
  model.costs = BackOffTable(letters, model.back_off_costs, model.back_off_penalties);
  ForEachOwnEntry(gaps, static_cast<std::uint32_t>(own), entries,
                  [&](std::size_t i, std::size_t index) {
                    model.costs[index] = static_cast<std::uint8_t>(own_costs[i]);
                  });
  return model;
}

}  // namespace homofon::attack
