// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/training/model_training.h"

#include "attack/training/letter_training.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "attack/model/exact_log.h"
#include "attack/training/text_folding.h"

namespace homofon::attack {

namespace {

std::size_t Power(std::size_t base, int exponent) {
  std::size_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

// Interpolated Witten-Bell estimates of P(x | the order - 1 symbols before),
// each order backing off to the one below, as costs. Every sequence position
// from `order - 1` on ends one n-gram.
std::vector<std::uint8_t> CostTable(const std::vector<std::uint8_t>& sequence, std::size_t radix,
                                    int order) {
  std::vector<std::vector<std::uint32_t>> counts(order + 1);
  for (int k = 1; k <= order; ++k) counts[k].assign(Power(radix, k), 0);
  for (std::size_t i = order - 1; i < sequence.size(); ++i) {
    std::size_t index = 0;
    for (int k = 1; k <= order; ++k) {
      // The n-gram of length k ending at i, its first symbol most significant.
      index += sequence[i - k + 1] * Power(radix, k - 1);
      ++counts[k][index];
    }
  }
  std::uint64_t total = 0;
  for (const std::uint32_t c : counts[1]) total += c;
  std::vector<double> lower(radix);
  for (std::size_t x = 0; x < radix; ++x) {
    lower[x] = (counts[1][x] + 1.0) / static_cast<double>(total + radix);
  }
  for (int k = 2; k <= order; ++k) {
    const std::size_t contexts = Power(radix, k - 1);
    const std::size_t lower_contexts = contexts / radix;
    std::vector<double> p(contexts * radix);
    for (std::size_t h = 0; h < contexts; ++h) {
      std::uint64_t seen = 0;
      std::uint64_t distinct = 0;
      for (std::size_t x = 0; x < radix; ++x) {
        seen += counts[k][h * radix + x];
        distinct += counts[k][h * radix + x] > 0;
      }
      // The context without its oldest symbol.
      const std::size_t shorter = h % lower_contexts;
      for (std::size_t x = 0; x < radix; ++x) {
        const double back = lower[shorter * radix + x];
        p[h * radix + x] = seen == 0 ? back
                                     : (counts[k][h * radix + x] + distinct * back) /
                                           static_cast<double>(seen + distinct);
      }
    }
    lower = std::move(p);
  }
  std::vector<std::uint8_t> costs(lower.size());
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const double cost = -kCostScale * ExactLog2(lower[i]) + 0.5;
    costs[i] = static_cast<std::uint8_t>(std::min(cost, 255.0));
  }
  return costs;
}

// The mean cost per character of `plain` (line ends not counted, though
// the n-grams that end in them are) in 1/256 of a unit; `sequence` is
// `plain` as the table's symbols.
std::uint32_t MeanCost(const std::vector<std::uint8_t>& sequence,
                       const std::vector<std::uint8_t>& plain,
                       const std::vector<std::uint8_t>& costs, std::size_t radix, int order) {
  std::uint64_t sum = 0;
  std::uint64_t characters = 0;
  for (std::size_t i = 3; i < sequence.size(); ++i) {
    std::size_t index = 0;
    for (int k = order - 1; k >= 0; --k) index = index * radix + sequence[i - k];
    sum += costs[index];
    characters += plain[i] != 0;
  }
  return characters == 0 ? 0 : static_cast<std::uint32_t>(sum * 256 / characters);
}

}  // namespace

ModelCharacters::ModelCharacters(std::vector<char32_t> characters)
    : characters_(std::move(characters)) {}

std::uint8_t ModelCharacters::IndexOf(char32_t c) const {
  const auto found = std::find(characters_.begin(), characters_.end(), c);
  return found == characters_.end() ? 0
                                    : static_cast<std::uint8_t>(found - characters_.begin() + 1);
}

Text ModelCharacters::Normalise(TextView line) const {
  Text kept;
  for (const char32_t c : line) {
    const TextView typed = TypedForm(c);
    for (const char32_t t : typed.empty() ? TextView(&c, 1) : typed) {
      if (IndexOf(t) == 0) continue;
      // Spaces that lay out a passage (indents, columns) are not what a
      // message holds: one space between words, none at either end.
      if (t == U' ' && (kept.empty() || kept.back() == U' ')) continue;
      kept.push_back(t);
    }
  }
  if (!kept.empty() && kept.back() == U' ') kept.pop_back();
  return kept;
}

std::size_t ModelCharacters::AppendLine(TextView line, std::vector<std::uint8_t>& sequence) const {
  const Text kept = Normalise(line);
  for (const char32_t c : kept) sequence.push_back(IndexOf(c));
  sequence.push_back(0);
  return kept.size();
}

LanguageModel TrainModel(const LanguageFacts& language, const std::vector<char32_t>& characters,
                         const std::vector<std::uint8_t>& training,
                         const std::vector<std::uint8_t>& held_out) {
  LanguageModel model;
  model.language = language;
  model.characters = characters;
  const std::size_t radix = model.Radix();
  const std::size_t other = radix - 1;

  // Classes numbered in the order of the characters; a line end is a space,
  // an unknown character one more mark.
  std::map<char32_t, std::uint8_t> class_of_key;
  const auto class_for = [&](char32_t key) {
    const auto [it, added] =
        class_of_key.emplace(key, static_cast<std::uint8_t>(class_of_key.size()));
    return it->second;
  };
  model.class_of.assign(radix, 0);
  model.class_of[0] = class_for(U' ');
  for (std::size_t i = 0; i < characters.size(); ++i) {
    model.class_of[i + 1] = class_for(FoldedClassKey(characters[i]));
  }
  model.class_of[other] = class_for(U'-');
  model.class_count = static_cast<std::uint32_t>(class_of_key.size());
  if (model.class_count > 48) throw std::runtime_error("too many folded classes");

  model.counts.assign(radix, 0);
  for (const std::uint8_t c : training) ++model.counts[c];
  model.counts[0] = 0;
  for (std::size_t c = 1; c < radix; ++c) model.training_characters += model.counts[c];

  const auto folded = [&](const std::vector<std::uint8_t>& sequence) {
    std::vector<std::uint8_t> classes(sequence.size());
    for (std::size_t i = 0; i < sequence.size(); ++i) classes[i] = model.class_of[sequence[i]];
    return classes;
  };
  model.folded_costs = CostTable(folded(training), model.class_count, kFoldedOrder);
  model.full_costs = CostTable(training, radix, kFullOrder);
  model.expected_folded_cost =
      MeanCost(folded(held_out), held_out, model.folded_costs, model.class_count, kFoldedOrder);
  model.expected_full_cost = MeanCost(held_out, held_out, model.full_costs, radix, kFullOrder);

  // Five classes, where they are few enough for the dense table the search
  // reads (40 classes: 100 MB; the default key's alphabet gives as many): a
  // letter model whose letters are the classes, numbered from a private
  // range of Unicode, as they are no language's letters.
  if (model.class_count <= kMaxLanguageLetters) {
    LanguageFacts classes = language;
    classes.letters.clear();
    for (std::uint32_t c = 0; c < model.class_count; ++c) {
      classes.letters.push_back({U'\uE000' + c, U'\uE000' + c});
    }
    model.folded_five = TrainLetterModel(classes, PlainForm::kLetters, folded(training),
                                         folded(held_out));
  }
  return model;
}

}  // namespace homofon::attack
