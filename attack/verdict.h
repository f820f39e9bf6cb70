// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "attack/cipher_text.h"
#include "attack/scoring_model.h"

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
  // Distinct windows of four symbols in the reading (of what the search
  // read): how much different text there is. Prose has nearly one for each
  // character; a text that repeats itself, few.
  std::size_t distinct_windows = 0;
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

// Gathers the evidence on the reading of `text` as `row_of_code` reads it
// (alphabet rows 1 to 94 by code), over the groups the search read.
ReadingEvidence GatherEvidence(const CipherText& text, const ScoringModel& model,
                               const std::vector<int>& row_of_code, std::size_t searched_groups);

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
  double runs_agree = 0.90;
  double runs_nearly_agree = 0.85;
  double best_ratio = 0.85;    // below: better than real text could be
  double likely_ratio = 1.15;  // up to here, likely right
  double partly_ratio = 1.30;  // past here, with runs that disagree, probably wrong
  double mostly_explained = 0.85;
};

// Limits measured on the verdict's own set (bench/attack_bench --mode
// verdict): readings of prose 90 % right or more score from about 0.9 to
// 1.12 of real text and their best two runs agree on 93 % or more of the
// text; wrong readings of enough text score from 1.3 up, or, where the text
// repeats itself or is short, well below real text.
inline constexpr VerdictLimits kGroupVerdictLimits{};

// Ciphers of free homophones (bench/general_attack_bench --mode verdict):
// readings 90 % right or more score from 0.73 to 1.20 of the held-out
// text's mean, which mixes sayings with manuals that read more easily, and
// wrong ones from 1.3 up, their runs agreeing on a fifth of the text or
// less.
inline constexpr VerdictLimits kLetterVerdictLimits{0.90, 0.85, 0.65, 1.25, 1.30, 0.85};

// The verdict on a reading. "Likely right" needs every sign: the runs
// agree, the score is near real text's from either side, and most places
// read as the language does; "probably wrong" needs the runs to disagree
// and the score to be far from real text's. Between them, "partly right",
// with the reason.
Verdict Judge(const ReadingEvidence& evidence, const VerdictLimits& limits = kGroupVerdictLimits);

}  // namespace homofon::attack
