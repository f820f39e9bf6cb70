// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/text.h"

namespace homofon::attack {

// A message enciphered with a key that is not known, as the attack reads it:
// each input's lines, each line a run of groups of three characters from its
// start, each group numbered by the distinct code it is.
struct CipherText {
  std::vector<Text> codes;            // distinct codes, numbered in order of first appearance
  std::vector<std::uint32_t> counts;  // how often each code occurs
  using Line = std::vector<std::uint16_t>;
  std::vector<std::vector<Line>> inputs;  // by input, its lines of code numbers

  std::size_t Groups() const;
};

enum class CipherFault {
  kNone,
  kInvalidUtf8,   // input `input`, line `line`, byte `byte_offset` of the input
  kMixedLengths,  // input `input`, line `line` holds `count` characters, not groups of three
  kTooManyCodes,  // input `input`, line `line` holds the 283rd distinct code
  kNoGroup,       // not one complete group in any input
};

struct CipherReading {
  CipherText text;
  CipherFault fault = CipherFault::kNone;
  std::size_t input = 0;
  std::uint64_t line = 0;
  std::uint64_t byte_offset = 0;
  std::uint64_t count = 0;  // characters of the line, for kMixedLengths
};

// Reads each input (UTF-8, a leading byte-order mark skipped; lines end as
// the decoder ends them) into groups of three characters. A key has 282
// codes, all of three characters, so a line whose length is not a multiple
// of three, or more than 282 distinct groups, is not a text of this cipher.
CipherReading ReadCipherText(const std::vector<std::string_view>& inputs);

}  // namespace homofon::attack
