// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "attack/transposition/transform.h"

// The transpositions a search tries on a grid whose order is not known: the
// walks down and across, the periods, the columnar keys of a few letters and
// the grid's turns, on the whole grid and on two or three sections of its
// rows, ranked by the pairs of symbols they repeat (see order_statistics.h).
namespace homofon::attack {

struct TranspositionCandidate {
  std::vector<Transform> chain;
  std::size_t repeated_pairs = 0;
  std::size_t sections = 1;  // of the rows: 1 (the whole grid), 2 or 3
};

// About `keep` candidates of `grid` (its cells' symbols `cells`, in reading
// order) that repeat the most pairs, most first: two fifths of them on the
// whole grid, three tenths each on two and on three sections of rows. Of
// chains that give the same order, the first tried alone; the grid as
// written is tried first.
std::vector<TranspositionCandidate> RankedCandidates(const Grid& grid,
                                                     const std::vector<std::uint32_t>& cells,
                                                     std::size_t keep);

// The chains near `chain`, one walk on sections of rows from row 0 (the
// last section perhaps left as written): each boundary between sections a
// row or two up or down, the last section walked where it was left as
// written and left where it was walked, or its last one to three rows left
// as written. None for a chain of another kind.
std::vector<std::vector<Transform>> NeighbourChains(const Grid& grid,
                                                    const std::vector<Transform>& chain);

}  // namespace homofon::attack
