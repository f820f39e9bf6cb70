// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What a cipher's symbols say of its order before any search: a text of a
// language repeats its common pairs of letters, and so a homophonic cipher
// of it repeats pairs of symbols, as long as they stand in the order the
// letters were written in. Transposed, the repeats fall to what chance
// gives; read back in the right order, they come back.
namespace homofon::attack {

// Pairs of symbols `distance` places apart (1: neighbours) that another pair
// before them already was: a pair written five times counts four.
std::size_t RepeatedPairs(const std::vector<std::uint32_t>& symbols, std::size_t distance = 1);
// The same for runs of three neighbours.
std::size_t RepeatedTriples(const std::vector<std::uint32_t>& symbols);
// The chance that two places drawn apart hold the same symbol.
double IndexOfCoincidence(const std::vector<std::uint32_t>& symbols);

}  // namespace homofon::attack
