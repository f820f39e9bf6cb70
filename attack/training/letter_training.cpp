// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/training/letter_training.h"

#include <algorithm>
#include <array>

#include "attack/model/exact_log.h"
#include "attack/training/letter_case.h"
#include "attack/training/text_folding.h"

namespace homofon::attack {

namespace {

// The bare letter of each small letter of Latin Extended-A (U+0100 to
// U+017F), in code point order: capitals fold to small first. Ligatures keep
// their first letter.
constexpr std::string_view kExtendedABare =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiiijjkkkllllllllllnnnnnnnnnoooooooorrrrrrss"
    "ssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
// The table is indexed by code point less 0x100, so a letter lost or added would shift each entry
// after it; a wrong length stops the build.
static_assert(kExtendedABare.size() == 0x80);

}  // namespace

// The views point into static tables, so they outlive the call. Plain a to z give an empty view
// too: Fold looks a letter up in the alphabet before it asks here.
std::string_view BareLetters(char32_t lower) {
  // U+00DF to U+00FF: ß, à-å, æ, ç, è-ë, ì-ï, ð, ñ, ò-ö, ÷, ø, ù-ü, ý, þ, ÿ.
  static constexpr std::array<std::string_view, 0x21> kLatin1 = {
      "ss", "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i",  "i", "i",
      "d",  "n", "o", "o", "o", "o", "o", "",   "o", "u", "u", "u", "u", "y", "th", "y"};
  if (lower >= 0xDF && lower <= 0xFF) return kLatin1[lower - 0xDF];
  if (lower >= 0x100 && lower <= 0x17F) return kExtendedABare.substr(lower - 0x100, 1);
  return {};
}

namespace {

std::size_t Power(std::size_t base, int exponent) {
  std::size_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

// Adding a half before the cast cuts off the fraction rounds to the nearest unit, and the cap at
// 255 keeps the cost within a byte. The probability must be above zero, which the add-one estimate
// at the lowest order sees to.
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

// With 100, 40, 20 and 10 n-grams seen once to four times, y is 100/180, about 0.556, and the
// discounts come to about 0.556, 1.167 and 1.889.
Discounts DiscountsOf(const std::vector<std::uint32_t>& counts) {
  std::array<double, 5> seen{};
  for (const std::uint32_t c : counts) {
    if (c >= 1 && c <= 4) ++seen[c];
  }
  Discounts d;
  // The first three are divisors below, and a small or odd sample may lack one; the defaults then
  // stand.
  if (seen[1] == 0 || seen[2] == 0 || seen[3] == 0 || seen[4] == 0) return d;
  const double y = seen[1] / (seen[1] + 2 * seen[2]);
  // The lower bound keeps the discount above zero, so a context seen at least once passes
  // something down; the upper one leaves an n-gram that was seen a share of its own.
  d.once = std::clamp(1 - 2 * y * seen[2] / seen[1], 0.05, 0.95);
  d.twice = std::clamp(2 - 3 * y * seen[3] / seen[2], 0.05, 1.95);
  d.more = std::clamp(3 - 4 * y * seen[4] / seen[3], 0.05, 2.95);
  return d;
}

// How much of a context's probability goes to the order below: its
// discounts together, over its count; 1 for a context never seen.
double BackOffWeight(const std::uint32_t* row, std::size_t radix, const Discounts& d,
                     std::uint64_t& seen) {
  // Also hands back the row's total, which callers divide by and test for zero. A row of 3, 1, 0
  // under the default discounts gives up 1.5 + 0.5 of 4, a weight of 0.5.
  seen = 0;
  double discounted = 0;
  for (std::size_t x = 0; x < radix; ++x) {
    seen += row[x];
    discounted += d.For(row[x]);
  }
  return seen == 0 ? 1.0 : discounted / static_cast<double>(seen);
}

}  // namespace

std::vector<CasePair> LettersWithCase(TextView capitals) {
  std::vector<CasePair> letters;
  for (const char32_t c : capitals) letters.push_back({c, SmallLetter(c)});
  return letters;
}

std::vector<char32_t> ModelLetters(const LanguageFacts& language, PlainForm plain) {
  std::vector<char32_t> letters = Capitals(language);
  // With the space last, the letters keep the same numbers in both forms.
  if (plain == PlainForm::kLettersAndSpace) letters.push_back(U' ');
  return letters;
}

LetterFolder::LetterFolder(const std::vector<char32_t>& letters, std::vector<Spelling> spellings)
    : spellings_(std::move(spellings)) {
  capital_of_.fill(0);
  for (const char32_t c : letters) {
    // A space must not become a letter here: Fold makes its own spaces from whatever has no
    // capital.
    if (c == U' ') continue;
    const char32_t small = SmallLetter(c);
    if (small < capital_of_.size()) {
      capital_of_[small] = c;
    } else {
      others_.push_back({c, small});
    }
  }
  // The description may give a spelling's letter as a capital (Ä), while Fold searches by the
  // small one.
  for (Spelling& spelling : spellings_) spelling.small = SmallLetter(spelling.small);
}

char32_t LetterFolder::CapitalOf(char32_t small) const {
  if (small < capital_of_.size()) return capital_of_[small];
  for (const CasePair& pair : others_) {
    if (pair.small == small) return pair.capital;
  }
  return 0;
}

// A break is only noted in `space` and written just before the next letter, so runs shrink to one
// space and none stands at either end. In English letters "Don't go!" becomes "DONT GO": the final
// mark leaves a break that no letter follows.
Text LetterFolder::Fold(TextView text) const {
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
    const char32_t small = SmallLetter(c);
    if (const char32_t letter = CapitalOf(small)) {
      put(letter);
      continue;
    }
    bool any = false;
    // A spelling is tried before the bare letter and replaces it altogether, so ä with the
    // spelling AE never comes out as A.
    const auto spelled = std::find_if(spellings_.begin(), spellings_.end(),
                                      [&](const Spelling& s) { return s.small == small; });
    if (spelled != spellings_.end()) {
      for (const char32_t part : spelled->letters) {
        if (const char32_t letter = CapitalOf(SmallLetter(part))) {
          put(letter);
          any = true;
        }
      }
    } else {
      // ß gives S twice. ÷, or a plain letter the alphabet lacks and no spelling covers, gives
      // nothing and so ends as a break.
      for (const char b : BareLetters(small)) {
        if (const char32_t letter = CapitalOf(static_cast<char32_t>(b))) {
          put(letter);
          any = true;
        }
      }
    }
    if (!any) space = true;
  }
  return folded;
}

Text FoldToLetters(TextView text, const std::vector<char32_t>& letters) {
  return LetterFolder(letters).Fold(text);
}

namespace {

// Serves both a plain vector and LetterCounts, needing only empty() and push_back(). Numbers are
// places in `letters`, which must fit in a byte.
template <class Sequence>
void Append(TextView folded, const std::vector<char32_t>& letters, Sequence& sequence) {
  const auto space = std::find(letters.begin(), letters.end(), U' ');
  const bool has_space = space != letters.end();
  // Only between two texts that both have letters, so an empty one adds no second space. With A to
  // Z and the space, "AB" after earlier text appends 26, 0, 1.
  if (has_space && !sequence.empty() && !folded.empty()) {
    sequence.push_back(static_cast<std::uint8_t>(space - letters.begin()));
  }
  for (const char32_t c : folded) {
    const auto found = std::find(letters.begin(), letters.end(), c);
    if (found == letters.end() || (c == U' ' && !has_space)) continue;
    sequence.push_back(static_cast<std::uint8_t>(found - letters.begin()));
  }
}

}  // namespace

void AppendLetters(TextView folded, const std::vector<char32_t>& letters,
                   std::vector<std::uint8_t>& sequence) {
  Append(folded, letters, sequence);
}

void AppendLetters(TextView folded, const std::vector<char32_t>& letters, LetterCounts& sequence) {
  Append(folded, letters, sequence);
}

// The table has an entry for each possible 5-gram: 26 letters make 26^5 = 11,881,376 counts of
// four bytes.
LetterCounts::LetterCounts(std::size_t radix)
    : radix_(radix),
      top_(Power(radix, kLetterOrder - 1)),
      letters_(radix, 0),
      five_grams_(Power(radix, kLetterOrder), 0) {}

// `letter` must be below the radix, as it indexes the tables unchecked.
void LetterCounts::push_back(std::uint8_t letter) {
  ++letters_[letter];
  // The remainder drops the oldest of five letters and the product makes room for the new one:
  // after ABCDE, pushing F leaves the index of BCDEF. The first four letters complete no 5-gram,
  // so they are not counted as one.
  index_ = (index_ % top_) * radix_ + letter;
  if (++size_ >= kLetterOrder) ++five_grams_[index_];
}

LetterCounts CountLetters(std::size_t radix, const std::vector<std::uint8_t>& sequence) {
  LetterCounts counts(radix);
  for (const std::uint8_t letter : sequence) counts.push_back(letter);
  return counts;
}

LetterModel TrainLetterModel(const LanguageFacts& language, PlainForm plain,
                             const std::vector<std::uint8_t>& training,
                             const std::vector<std::uint8_t>& held_out) {
  return TrainLetterModel(language, plain,
                          CountLetters(ModelLetters(language, plain).size(), training), held_out);
}

// Builds probabilities from single letters up to 4-grams, each order leaning on the one below,
// then prices the 5-grams over the last of these. Costs are rounded only when stored; the orders
// themselves are combined as doubles.
LetterModel TrainLetterModel(const LanguageFacts& language, PlainForm plain,
                             const LetterCounts& letter_counts,
                             const std::vector<std::uint8_t>& held_out) {
  LetterModel model;
  model.language = language;
  model.plain = plain;
  model.letters = ModelLetters(language, plain);
  const std::size_t radix = model.letters.size();
  model.counts = letter_counts.Letters();

  // counts[k]: how often each k-gram ends a position, its first letter most
  // significant; the orders below 5 summed from the 5-grams.
  std::vector<std::vector<std::uint32_t>> lower_counts(kLetterOrder);
  const std::size_t top = Power(radix, kLetterOrder - 1);
  const auto counts = [&](int k) -> const std::vector<std::uint32_t>& {
    return k == kLetterOrder ? letter_counts.FiveGrams() : lower_counts[k];
  };
  // Runs downwards because each order is summed from the one above. Dividing by the radix drops
  // the newest letter, so a k-gram counts where a 5-gram begins with it.
  for (int k = kLetterOrder - 1; k >= 1; --k) {
    lower_counts[k].assign(Power(radix, k), 0);
    const std::vector<std::uint32_t>& above = counts(k + 1);
    for (std::size_t i = 0; i < above.size(); ++i) lower_counts[k][i / radix] += above[i];
  }
  // Below the top order, Kneser-Ney counts how many letters an n-gram
  // followed rather than how often it occurred.
  std::vector<std::vector<std::uint32_t>> followed(kLetterOrder);
  for (int k = 1; k < kLetterOrder; ++k) {
    followed[k].assign(Power(radix, k), 0);
    const std::size_t size = followed[k].size();
    const std::vector<std::uint32_t>& above = counts(k + 1);
    // The remainder drops the oldest letter, and each different (k+1)-gram adds one however often
    // it occurs: a U seen after only Q, S and A gets 3.
    for (std::size_t i = 0; i < above.size(); ++i) followed[k][i % size] += above[i] > 0;
  }

  std::vector<double> lower(radix);
  std::vector<double> order_three;
  {
    std::uint64_t total = 0;
    for (const std::uint32_t c : followed[1]) total += c;
    for (std::size_t x = 0; x < radix; ++x) {
      // One is added to each letter's count, and the radix to the total, so the shares still sum
      // to 1 and none is zero. With no training at all, 26 letters get 1/26 each.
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
      // The context less its oldest letter, which is the row to use in `lower`. For k = 2 the
      // divisor is 1, leaving row 0, the single letters.
      const std::size_t shorter = h % (contexts / radix);
      std::uint64_t seen = 0;
      const double weight = BackOffWeight(&n[h * radix], radix, discounts, seen);
      for (std::size_t x = 0; x < radix; ++x) {
        const std::uint32_t c = n[h * radix + x];
        const double own = seen == 0 ? 0.0 : (c - discounts.For(c)) / static_cast<double>(seen);
        // What the discounts took from the seen letters is just what the weight hands on, so each
        // row still sums to 1.
        p[h * radix + x] = own + weight * lower[shorter * radix + x];
      }
    }
    lower = std::move(p);
    // Kept for the coarse table, since the next round replaces `lower` with the 4-gram order.
    if (k == kLetterOrder - 2) order_three = lower;
  }

  model.back_off_costs.resize(lower.size());
  for (std::size_t i = 0; i < lower.size(); ++i) model.back_off_costs[i] = Cost(lower[i]);
  const std::vector<std::uint32_t>& n = counts(kLetterOrder);
  const Discounts discounts = DiscountsOf(n);
  model.back_off_penalties.assign(top, 0);
  model.costs.resize(top * radix);
  for (std::size_t h = 0; h < top; ++h) {
    const std::size_t shorter = h % (top / radix);
    std::uint64_t seen = 0;
    const double weight = BackOffWeight(&n[h * radix], radix, discounts, seen);
    // An unseen context has weight 1 and adds nothing: its letters cost exactly what the order
    // below says.
    const unsigned penalty = seen == 0 ? 0 : Cost(weight);
    model.back_off_penalties[h] = static_cast<std::uint8_t>(penalty);
    for (std::size_t x = 0; x < radix; ++x) {
      const std::size_t i = h * radix + x;
      if (n[i] == 0) {
        // What the file gives an unseen letter: one rounding, not two.
        model.costs[i] = static_cast<std::uint8_t>(
            std::min(255u, model.back_off_costs[shorter * radix + x] + penalty));
      } else {
        // A count above zero means the row's total is too, so the division needs no test here.
        model.costs[i] = Cost((n[i] - discounts.For(n[i])) / static_cast<double>(seen) +
                              weight * lower[shorter * radix + x]);
      }
    }
  }
  // The coarse table: a letter after the three before it as the top order
  // reckons it, from how often 4-grams occur, over the order below.
  {
    const std::vector<std::uint32_t>& n4 = counts(kLetterOrder - 1);
    const Discounts d4 = DiscountsOf(n4);
    const std::size_t contexts = top / radix;
    model.coarse_costs.resize(top);
    for (std::size_t h = 0; h < contexts; ++h) {
      // `h` is three letters here; without the oldest it picks the two-letter row of
      // `order_three`.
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
  // Comes last because it reads the finished costs.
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
    // The same rolling index as LetterCounts::push_back, so it lands on the entry of `costs` for
    // the last five letters.
    index = (index % top) * radix + sequence[i];
    if (i + 1 < kLetterOrder) continue;
    sum += model.costs[index];
    ++scored;
  }
  // Multiplying before dividing keeps the fraction: a sum of 1001 over 200 letters gives 1281,
  // about 5.004 units.
  return scored == 0 ? 0 : static_cast<std::uint32_t>(sum * 256 / scored);
}

}  // namespace homofon::attack
