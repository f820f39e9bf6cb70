// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/training/letter_training.h"

#include <algorithm>
#include <array>

#include "attack/model/exact_log.h"
#include "attack/training/text_folding.h"

namespace homofon::attack {

namespace {

constexpr std::string_view kPolishLetters = "ĄĆĘŁŃÓŚŹŻ";

// The bare letter of each small letter of Latin Extended-A (U+0100 to
// U+017F), in code point order: capitals fold to small first. Ligatures keep
// their first letter.
constexpr std::string_view kExtendedABare =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkkllllllllllnnnnnnnnnoooooooorrrrrrss"
    "ssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
static_assert(kExtendedABare.size() == 0x80);

// The bare letters of a small Latin letter with a mark, from U+00DF on; empty
// for any other character.
std::string_view BareLetters(char32_t lower) {
  // U+00DF to U+00FF: ß, à-å, æ, ç, è-ë, ì-ï, ð, ñ, ò-ö, ÷, ø, ù-ü, ý, þ, ÿ.
  static constexpr std::array<std::string_view, 0x21> kLatin1 = {
      "ss", "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i",  "i", "i",
      "d",  "n", "o", "o", "o", "o", "o", "",   "o", "u", "u", "u", "u", "y", "th", "y"};
  if (lower >= 0xDF && lower <= 0xFF) return kLatin1[lower - 0xDF];
  if (lower >= 0x100 && lower <= 0x17F) return kExtendedABare.substr(lower - 0x100, 1);
  return {};
}

std::size_t Power(std::size_t base, int exponent) {
  std::size_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

std::uint8_t Cost(double probability) {
  const double cost = -kLetterCostScale * ExactLog2(probability) + 0.5;
  return static_cast<std::uint8_t>(std::min(cost, 255.0));
}

// The discounts of an order, for n-grams seen once, twice and more often,
// from how many of them were seen once to four times (Chen and Goodman's
// estimates), each kept below its count.
struct Discounts {
  double once = 0.5;
  double twice = 1.0;
  double more = 1.5;

  double For(std::uint32_t count) const {
    return count == 0 ? 0.0 : count == 1 ? once : count == 2 ? twice : more;
  }
};

Discounts DiscountsOf(const std::vector<std::uint32_t>& counts) {
  std::array<double, 5> seen{};
  for (const std::uint32_t c : counts) {
    if (c >= 1 && c <= 4) ++seen[c];
  }
  Discounts d;
  if (seen[1] == 0 || seen[2] == 0 || seen[3] == 0 || seen[4] == 0) return d;
  const double y = seen[1] / (seen[1] + 2 * seen[2]);
  d.once = std::clamp(1 - 2 * y * seen[2] / seen[1], 0.05, 0.95);
  d.twice = std::clamp(2 - 3 * y * seen[3] / seen[2], 0.05, 1.95);
  d.more = std::clamp(3 - 4 * y * seen[4] / seen[3], 0.05, 2.95);
  return d;
}

// How much of a context's probability goes to the order below: its
// discounts together, over its count; 1 for a context never seen.
double BackOffWeight(const std::uint32_t* row, std::size_t radix, const Discounts& d,
                     std::uint64_t& seen) {
  seen = 0;
  double discounted = 0;
  for (std::size_t x = 0; x < radix; ++x) {
    seen += row[x];
    discounted += d.For(row[x]);
  }
  return seen == 0 ? 1.0 : discounted / static_cast<double>(seen);
}

}  // namespace

std::vector<char32_t> LanguageLetters(std::string_view language, PlainForm plain) {
  std::vector<char32_t> letters;
  if (language != "en" && language != "pl") return letters;
  for (char32_t c = U'A'; c <= U'Z'; ++c) letters.push_back(c);
  if (language == "pl") {
    const Expected<Text> polish = DecodeUtf8(kPolishLetters);
    letters.insert(letters.end(), polish->begin(), polish->end());
  }
  if (plain == PlainForm::kLettersAndSpace) letters.push_back(U' ');
  return letters;
}

Text FoldToLetters(TextView text, const std::vector<char32_t>& letters) {
  // Small letter to the model's capital.
  const auto capital = [&](char32_t lower) -> char32_t {
    for (const char32_t c : letters) {
      if (LowerLatin(c) == lower) return c;
    }
    return 0;
  };
  Text folded;
  bool space = false;
  const auto put = [&](char32_t c) {
    if (space && !folded.empty()) folded.push_back(U' ');
    space = false;
    folded.push_back(c);
  };
  for (const char32_t original : text) {
    const TextView typed = TypedForm(original);
    const char32_t c = typed.size() == 1 ? typed[0] : original;
    if (c == U'\'') continue;
    const char32_t lower = LowerLatin(c);
    if (const char32_t letter = capital(lower)) {
      put(letter);
      continue;
    }
    const std::string_view bare = BareLetters(lower);
    bool any = false;
    for (const char b : bare) {
      if (const char32_t letter = capital(static_cast<char32_t>(b))) {
        put(letter);
        any = true;
      }
    }
    if (!any) space = true;
  }
  return folded;
}

void AppendLetters(TextView folded, const std::vector<char32_t>& letters,
                   std::vector<std::uint8_t>& sequence) {
  const auto space = std::find(letters.begin(), letters.end(), U' ');
  const bool has_space = space != letters.end();
  if (has_space && !sequence.empty() && !folded.empty()) {
    sequence.push_back(static_cast<std::uint8_t>(space - letters.begin()));
  }
  for (const char32_t c : folded) {
    const auto found = std::find(letters.begin(), letters.end(), c);
    if (found == letters.end() || (c == U' ' && !has_space)) continue;
    sequence.push_back(static_cast<std::uint8_t>(found - letters.begin()));
  }
}

LetterModel TrainLetterModel(const std::string& language, PlainForm plain,
                             const std::vector<char32_t>& letters,
                             const std::vector<std::uint8_t>& training,
                             const std::vector<std::uint8_t>& held_out) {
  LetterModel model;
  model.language = language;
  model.plain = plain;
  model.letters = letters;
  const std::size_t radix = letters.size();
  model.counts.assign(radix, 0);
  for (const std::uint8_t c : training) ++model.counts[c];

  // counts[k]: how often each k-gram ends a position, its first letter most
  // significant; the orders below 5 summed from the 5-grams.
  std::vector<std::vector<std::uint32_t>> counts(kLetterOrder + 1);
  counts[kLetterOrder].assign(Power(radix, kLetterOrder), 0);
  const std::size_t top = Power(radix, kLetterOrder - 1);
  std::size_t index = 0;
  for (std::size_t i = 0; i < training.size(); ++i) {
    index = (index % top) * radix + training[i];
    if (i + 1 >= kLetterOrder) ++counts[kLetterOrder][index];
  }
  for (int k = kLetterOrder - 1; k >= 1; --k) {
    counts[k].assign(Power(radix, k), 0);
    for (std::size_t i = 0; i < counts[k + 1].size(); ++i) counts[k][i / radix] += counts[k + 1][i];
  }
  // Below the top order, Kneser-Ney counts how many letters an n-gram
  // followed rather than how often it occurred.
  std::vector<std::vector<std::uint32_t>> followed(kLetterOrder);
  for (int k = 1; k < kLetterOrder; ++k) {
    followed[k].assign(Power(radix, k), 0);
    const std::size_t size = followed[k].size();
    for (std::size_t i = 0; i < counts[k + 1].size(); ++i)
      followed[k][i % size] += counts[k + 1][i] > 0;
  }

  std::vector<double> lower(radix);
  std::vector<double> order_three;
  {
    std::uint64_t total = 0;
    for (const std::uint32_t c : followed[1]) total += c;
    for (std::size_t x = 0; x < radix; ++x) {
      lower[x] = (followed[1][x] + 1.0) / static_cast<double>(total + radix);
    }
  }
  // P(x | h) = (n(h x) - D(n(h x))) / n(h) + w(h) P(x | h less its oldest
  // letter), n the order's counts, D its discounts and w(h) what they add up
  // to over n(h).
  for (int k = 2; k < kLetterOrder; ++k) {
    const std::size_t contexts = Power(radix, k - 1);
    const std::vector<std::uint32_t>& n = followed[k];
    const Discounts discounts = DiscountsOf(n);
    std::vector<double> p(contexts * radix);
    for (std::size_t h = 0; h < contexts; ++h) {
      const std::size_t shorter = h % (contexts / radix);
      std::uint64_t seen = 0;
      const double weight = BackOffWeight(&n[h * radix], radix, discounts, seen);
      for (std::size_t x = 0; x < radix; ++x) {
        const std::uint32_t c = n[h * radix + x];
        const double own = seen == 0 ? 0.0 : (c - discounts.For(c)) / static_cast<double>(seen);
        p[h * radix + x] = own + weight * lower[shorter * radix + x];
      }
    }
    lower = std::move(p);
    if (k == kLetterOrder - 2) order_three = lower;
  }

  model.back_off_costs.resize(lower.size());
  for (std::size_t i = 0; i < lower.size(); ++i) model.back_off_costs[i] = Cost(lower[i]);
  const std::vector<std::uint32_t>& n = counts[kLetterOrder];
  const Discounts discounts = DiscountsOf(n);
  model.back_off_penalties.assign(top, 0);
  model.costs.resize(top * radix);
  for (std::size_t h = 0; h < top; ++h) {
    const std::size_t shorter = h % (top / radix);
    std::uint64_t seen = 0;
    const double weight = BackOffWeight(&n[h * radix], radix, discounts, seen);
    const unsigned penalty = seen == 0 ? 0 : Cost(weight);
    model.back_off_penalties[h] = static_cast<std::uint8_t>(penalty);
    for (std::size_t x = 0; x < radix; ++x) {
      const std::size_t i = h * radix + x;
      if (n[i] == 0) {
        // What the file gives an unseen letter: one rounding, not two.
        model.costs[i] = static_cast<std::uint8_t>(
            std::min(255u, model.back_off_costs[shorter * radix + x] + penalty));
      } else {
        model.costs[i] = Cost((n[i] - discounts.For(n[i])) / static_cast<double>(seen) +
                              weight * lower[shorter * radix + x]);
      }
    }
  }
  // The coarse table: a letter after the three before it as the top order
  // reckons it, from how often 4-grams occur, over the order below.
  {
    const std::vector<std::uint32_t>& n4 = counts[kLetterOrder - 1];
    const Discounts d4 = DiscountsOf(n4);
    const std::size_t contexts = top / radix;
    model.coarse_costs.resize(top);
    for (std::size_t h = 0; h < contexts; ++h) {
      const std::size_t shorter = h % (contexts / radix);
      std::uint64_t seen = 0;
      const double weight = BackOffWeight(&n4[h * radix], radix, d4, seen);
      for (std::size_t x = 0; x < radix; ++x) {
        const std::uint32_t c = n4[h * radix + x];
        const double own = seen == 0 ? 0.0 : (c - d4.For(c)) / static_cast<double>(seen);
        model.coarse_costs[h * radix + x] = Cost(own + weight * order_three[shorter * radix + x]);
      }
    }
  }
  model.expected_cost = MeanLetterCost(model, held_out);
  return model;
}

std::uint32_t MeanLetterCost(const LetterModel& model, const std::vector<std::uint8_t>& sequence) {
  const std::size_t radix = model.LetterCount();
  const std::size_t top = Power(radix, kLetterOrder - 1);
  std::uint64_t sum = 0;
  std::uint64_t scored = 0;
  std::size_t index = 0;
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    index = (index % top) * radix + sequence[i];
    if (i + 1 < kLetterOrder) continue;
    sum += model.costs[index];
    ++scored;
  }
  return scored == 0 ? 0 : static_cast<std::uint32_t>(sum * 256 / scored);
}

}  // namespace homofon::attack
