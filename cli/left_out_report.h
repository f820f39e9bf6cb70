// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "core/text/text_stream.h"

namespace homofon::cli {

// A place in one of the inputs, named for a person.
struct InputPlace {
  std::string input;  // a file name, or "standard input"
  TextPosition where;
};

// What the cipher left out over all inputs of one run.
struct LeftOutTotals {
  // encode: characters outside the alphabet, by character, at most
  // kCountedCharacters of them; the others are counted together.
  std::map<char32_t, std::uint64_t> characters;
  std::uint64_t other_characters = 0;
  // decode: groups that match no code, and lines that end in an incomplete
  // group.
  std::uint64_t unmatched_groups = 0;
  std::optional<InputPlace> first_unmatched;
  std::uint64_t incomplete_groups = 0;
  std::optional<InputPlace> first_incomplete;
};

// How many distinct characters the totals count each on its own: enough for
// any text in a few scripts, and a bound on the memory of any other.
inline constexpr std::size_t kCountedCharacters = 4096;

// Adds `count` of character `c` to the totals, counted apart while there is
// room, together with the others after.
void AddLeftOut(LeftOutTotals& totals, char32_t c, std::uint64_t count);

// How many of the most frequent characters the report names.
inline constexpr std::size_t kReportedCharacters = 3;

// The one line that says what was left out, or nothing when nothing was:
//   left out 12 characters not in the alphabet: '€' (7), '„' (3), '”' (2)
//   left out 2 groups that match no code, the first on line 3, column 4; ...
// `several_inputs` adds the input's name to a place.
std::optional<std::string> FormatLeftOut(const LeftOutTotals& totals, bool several_inputs);

// A character as a report shows it: itself in quotes, or U+XXXX for one that
// would not show (controls, spaces other than the plain one).
std::string ShowCharacter(char32_t c);

}  // namespace homofon::cli
