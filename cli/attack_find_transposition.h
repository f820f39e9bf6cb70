// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "attack/attack.h"
#include "attack/input/cipher.h"
#include "attack/transposition/transform.h"
#include "cli/attack_form.h"

// homofon-cli attack --find-transposition: of every transposition tried on
// the grid, those that repeat the most pairs of symbols are read with a few
// runs each, the best of those at the effort asked for, and the best of all
// chosen.
namespace homofon::cli {

// The candidates read fully, at the effort asked for: those that read best
// at a glance, and those of each family of sections (the whole grid, two,
// three) that repeat the most pairs. A cipher hard to read at all reads no
// better at a glance in its right order than in a wrong one, and its right
// order is most often the one of its family that repeats the most.
inline constexpr std::size_t kCandidatesReadFully = 3;
inline constexpr std::size_t kMostRepeatingReadFully = 2;
// Then the best's neighbours (its sections' rows moved a little) are glanced
// at, and this many of them read fully.
inline constexpr std::size_t kNeighboursReadFully = 2;

// How many candidates are glanced at, with a few runs each: more, the more
// effort is asked for.
std::size_t CandidatesGlancedAt(const attack::Effort& effort);

struct ReadCandidate {
  std::vector<std::string> chain;  // as written; none: the grid as written
  std::size_t repeated_pairs = 0;
  attack::ReadingEvidence evidence;
  attack::Verdict verdict;
  bool read_fully = false;
};

// The candidates read, the best first (read fully before those glanced
// at, then by their bits a letter). `settings` are the attack's, for
// the cipher as written; its effort is the full one.
Expected<std::vector<ReadCandidate>> FindTransposition(const AttackForm& form,
                                                       const attack::Grid& grid,
                                                       const attack::Cipher& cipher,
                                                       const attack::SearchSettings& settings);

// A chain as one line: "ndown:1,2@0-8 ndown:1,2@9-17", or "as written".
std::string ChainWords(const std::vector<std::string>& chain);

}  // namespace homofon::cli
