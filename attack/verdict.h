// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "attack/input/cipher.h"
#include "attack/model/letter_model.h"
#include "attack/model/scoring_model.h"

namespace homofon::attack {

enum class Confidence { kLikelyRight, kPartlyRight, kProbablyWrong, kTooLittleText };

// The verdict's words: "likely right", "partly right", "probably wrong",
// "too little text".
const char* VerdictName(Confidence confidence);

// What tells a right reading from a wrong one, each sign on its own weak:
// a text too short or too repetitive to pin a key down scores like the
// language or better with any reading at all; independent runs that end in
// the same reading found something real; real text has a few odd places
// (names, runs of spaces) that a mean punishes but most of it reads as the
// language does.
struct ReadingEvidence {
  std::size_t characters = 0;  // groups read
  // About how many characters the attack needs to read a text of this kind
  // nearly whole: below it, runs that disagree tell of too little text
  // rather than of a wrong reading.
  std::size_t characters_needed = 0;
  // Distinct windows of symbols in the reading (of what the search read):
  // how much different text there is. Prose has nearly one for each
  // character; a text that repeats itself, few.
  std::size_t distinct_windows = 0;
  std::size_t window_length = 4;  // the symbols of a window
  // What the reading scores, over the groups the search read: there every
  // code has its share, where the pieces kept round the rarer codes of a
  // long text would weigh them far beyond it.
  double bits_per_character = 0;
  double expected_bits_per_character = 0;  // what real text of the language scores
  // The share of the places of the reading whose symbol costs no more than
  // twice what a place of real text costs on average.
  double explained = 0;
  // The share of the text that the run second best by cost reads as the
  // best does; nothing when there was one run.
  std::optional<double> agreement;
};

// Gathers the evidence on the reading of `cipher` as `reading` reads it (by
// cipher symbol, the plaintext symbol from 0), over the symbols the search
// read: for Homofon text the first `searched` groups, windows of four with
// the line ends; for a cipher of free homophones the searched start,
// windows of five letters.
ReadingEvidence GatherEvidence(const Cipher& cipher, const ScoringModel& model,
                               const std::vector<int>& reading, std::size_t searched);
ReadingEvidence GatherEvidence(const Cipher& cipher, const LetterModel& model,
                               const std::vector<int>& reading, std::size_t searched);

// Why a verdict is what it is, for the words that go with it.
enum class Reason {
  kNone,
  kShort,           // too few characters to tell the key
  kRepetitive,      // enough characters, but they repeat themselves
  kRunsDisagree,    // the search's runs ended in different readings
  kUnlikeLanguage,  // the runs agree, but the reading scores unlike real text
  kBetterThanText,  // the reading scores better than real text could
  kOneRun,          // a single run: nothing to compare it with
};

struct Verdict {
  Confidence confidence = Confidence::kProbablyWrong;
  Reason reason = Reason::kNone;
};

// Fewer distinct windows than this, and no reading can be told from
// another: what a hundred characters of prose hold. Below it the attack
// reads nothing (bench/attack_bench, --mode strength).
inline constexpr std::size_t kFewestWindows = 128;

// How far a right reading's signs may stray: the runs' agreement, and its
// score against real text's (as a ratio) from below and from above.
struct VerdictLimits {
  double runs_agree = 0.90;         // from here, the runs found one reading
  double runs_nearly_agree = 0.60;  // from here, within partly_ratio, some of one
  double best_ratio = 0.85;         // below: better than real text could be
  double likely_ratio = 1.15;       // up to here, likely right
  double partly_ratio = 1.30;       // past here, runs that nearly agree found no language
  double wrong_ratio = 1.50;        // past here, runs that agree found no language either
  // Runs that disagree still found some of it where the score is this near
  // real text's.
  double disagree_ratio = 0.80;
  double mostly_explained = 0.85;
};

// Limits measured on the verdict's own set (bench/verdict_set): readings of
// Homofon text 90 % right or more score from 0.83 to 1.26 of real text and
// their best two runs agree on 88 % or more of the text but for one short
// text (52 %); wrong ones score as real text does, from 0.84 up, so only
// the runs tell them, which agree on 57 % of the text at the most.
inline constexpr VerdictLimits kGroupVerdictLimits{};

// Ciphers of free homophones, letters or letters+space: readings 90 % right
// or more score from 0.62 to 1.34 of the held-out text's mean, which mixes
// sayings with manuals that read more easily, and explain 75 % of their
// places or more; their runs agree whole (two ended in the same reading)
// but on short texts, where they score 1.01 or better (and once 1.28, with
// runs agreeing on half the text). Wrong ones score from 1.18 up, their
// runs agreeing on a third of the text at the most, or, on a cipher read
// in another form, from 2.0 up with runs that agree.
inline constexpr VerdictLimits kLetterVerdictLimits{0.90, 0.40, 0.65, 1.25, 1.30,
                                                    1.50, 1.10, 0.75};

// The verdict on a reading. "Likely right" needs every sign: the runs
// agree, the score is near real text's from either side, and most places
// read as the language does. "Partly right" needs runs that agree but a
// score that strays, or runs that nearly agree, or a score so near real
// text's that runs which disagree must have found some of it. Otherwise
// the reading is "probably wrong", or on a text shorter than the attack
// needs, "too little text".
Verdict Judge(const ReadingEvidence& evidence, const VerdictLimits& limits = kGroupVerdictLimits);

}  // namespace homofon::attack
