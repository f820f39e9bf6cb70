// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/verdict.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace homofon::attack {

const char* VerdictName(Confidence confidence) {
  switch (confidence) {
    case Confidence::kLikelyRight:
      return "likely right";
    case Confidence::kPartlyRight:
      return "partly right";
    case Confidence::kProbablyWrong:
      return "probably wrong";
    case Confidence::kTooLittleText:
      return "too little text";
  }
  return "?";
}

ReadingEvidence GatherEvidence(const Cipher& cipher, const ScoringModel& model,
                               const std::vector<int>& reading, std::size_t searched) {
  ReadingEvidence evidence;
  evidence.characters = cipher.Sampled();
  evidence.expected_bits_per_character = model.ExpectedBitsPerCharacter();
  // A place's cost, in the units CostAt gives, above which it is not
  // explained.
  const double most = 2 * evidence.expected_bits_per_character / model.Bits(1);
  std::unordered_set<std::uint32_t> windows;
  std::array<std::uint8_t, ScoringModel::kWindow> recent;
  recent.fill(static_cast<std::uint8_t>(kLineEnd));
  std::size_t places = 0;
  std::size_t explained = 0;
  std::uint64_t cost = 0;
  const auto push = [&](int symbol) {
    std::copy(recent.begin() + 1, recent.end(), recent.begin());
    recent.back() = static_cast<std::uint8_t>(symbol);
    // Windows of four tell how much different text there is, as they did
    // before the table of five.
    const std::uint8_t* last = &recent.back();
    windows.insert(static_cast<std::uint32_t>(last[-3]) << 24 |
                   static_cast<std::uint32_t>(last[-2]) << 16 |
                   static_cast<std::uint32_t>(last[-1]) << 8 | last[0]);
    ++places;
    const std::uint32_t place_cost = model.CostAt(last);
    cost += place_cost;
    explained += place_cost <= most;
  };
  std::size_t groups = 0;
  [&] {
    for (const std::vector<std::uint32_t>& stretch : cipher.stretches) {
      for (const std::uint32_t symbol : stretch) {
        if (symbol == kLineBreak) {
          push(kLineEnd);
          continue;
        }
        if (groups++ == searched) return;
        push(reading[symbol]);
      }
    }
  }();
  // Line ends are scored too, spread over the characters, as the model's
  // expectation is.
  const std::size_t scored = std::min(groups, searched);
  evidence.bits_per_character =
      model.Bits(cost) / static_cast<double>(std::max<std::size_t>(scored, 1));
  evidence.distinct_windows = windows.size();
  evidence.explained = places == 0 ? 0 : static_cast<double>(explained) / places;
  return evidence;
}

ReadingEvidence GatherEvidence(const Cipher& cipher, const LetterModel& model,
                               const std::vector<int>& reading, std::size_t searched) {
  ReadingEvidence evidence;
  evidence.characters = static_cast<std::size_t>(cipher.total);
  evidence.window_length = kLetterOrder;
  evidence.expected_bits_per_character =
      static_cast<double>(model.expected_cost) / 256.0 / kLetterCostScale;
  if (cipher.stretches.empty()) return evidence;
  const std::vector<std::uint32_t>& stretch = cipher.stretches[0];
  const std::size_t length = std::min(searched, stretch.size());
  const std::uint32_t count = static_cast<std::uint32_t>(model.LetterCount());
  const double most = 2 * evidence.expected_bits_per_character * kLetterCostScale;
  std::unordered_set<std::uint32_t> windows;
  std::uint64_t cost = 0;
  std::size_t places = 0;
  std::size_t explained = 0;
  for (std::size_t start = 0; start + kLetterOrder <= length; ++start) {
    std::uint32_t index = 0;
    for (int k = 0; k < kLetterOrder; ++k) {
      index = index * count + static_cast<std::uint32_t>(reading[stretch[start + k]]);
    }
    windows.insert(index);
    const std::uint8_t place_cost = model.costs[index];
    cost += place_cost;
    explained += place_cost <= most;
    ++places;
  }
  evidence.distinct_windows = windows.size();
  evidence.bits_per_character = static_cast<double>(cost) / kLetterCostScale /
                                static_cast<double>(std::max<std::size_t>(places, 1));
  evidence.explained =
      places == 0 ? 0 : static_cast<double>(explained) / static_cast<double>(places);
  return evidence;
}

Verdict Judge(const ReadingEvidence& evidence, const VerdictLimits& limits) {
  if (evidence.distinct_windows < kFewestWindows) {
    // Prose has nearly a window of its own for each character: a longer
    // text with few of them says the same thing over and over.
    return {Confidence::kTooLittleText,
            evidence.characters >= 2 * kFewestWindows ? Reason::kRepetitive : Reason::kShort};
  }
  const double ratio = evidence.bits_per_character / evidence.expected_bits_per_character;
  // What runs that disagree found, where nothing else tells it: on a text
  // shorter than the attack needs, that there is too little of it.
  const auto unsettled = [&](Reason reason) -> Verdict {
    if (evidence.characters < evidence.characters_needed) {
      return {Confidence::kTooLittleText, Reason::kShort};
    }
    return {Confidence::kProbablyWrong, reason};
  };
  if (!evidence.agreement) {
    if (ratio <= limits.disagree_ratio) return {Confidence::kPartlyRight, Reason::kOneRun};
    return unsettled(Reason::kOneRun);
  }
  const double agreement = *evidence.agreement;
  if (agreement >= limits.runs_agree) {
    if (ratio < limits.best_ratio) return {Confidence::kPartlyRight, Reason::kBetterThanText};
    if (ratio <= limits.likely_ratio && evidence.explained >= limits.mostly_explained) {
      return {Confidence::kLikelyRight, Reason::kNone};
    }
    // Runs that end alike on a text of few symbols need not have found
    // any language: a cipher of numbers read a digit at a time does so.
    if (ratio > limits.wrong_ratio) return {Confidence::kProbablyWrong, Reason::kUnlikeLanguage};
    return {Confidence::kPartlyRight, Reason::kUnlikeLanguage};
  }
  if (ratio <= limits.disagree_ratio) return {Confidence::kPartlyRight, Reason::kRunsDisagree};
  // On a text shorter than the attack needs, runs that nearly agree may have
  // settled on the same wrong reading: a hundred characters hold too few
  // places for most codes.
  const bool enough = evidence.characters >= evidence.characters_needed;
  if (enough && agreement >= limits.runs_nearly_agree && ratio <= limits.partly_ratio) {
    return {Confidence::kPartlyRight, Reason::kRunsDisagree};
  }
  return unsettled(Reason::kRunsDisagree);
}

}  // namespace homofon::attack
