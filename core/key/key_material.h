// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/error/error.h"
#include "core/key/code_tables.h"
#include "core/platform/system_random.h"
#include "core/text/text.h"

// What a key is made from: its alphabet and the characters of its codes, and
// the draw of its code table. keygen makes keys with it, and the benchmarks and
// tests make theirs the same way without the command line.
namespace homofon {

// The alphabet of the default key, for real text: the space, the digits, the
// Latin letters in both cases, the Polish letters (small, then capital) and
// the marks . , ; : ! ? - ( ) " ' / @, in that row order. The symbols are
// written only here; keys/default.key is held to them by a test.
Alphabet DefaultAlphabet();
// The same symbols in row order, one character each.
Text DefaultAlphabetSymbols();
// The 94 printable ASCII characters '!' to '~', one per row: the alphabet of
// earlier default keys, offered by name.
Alphabet AsciiAlphabet();

// An alphabet file: UTF-8, a leading byte-order mark ignored, line breaks (CR,
// LF) ignored so the symbols may be spread over lines; every other character,
// spaces and tabs included, is one symbol. Exactly 94 distinct symbols, none
// a NUL (a library string ends there) nor U+FEFF (dropped from the start of a
// text as a byte-order mark). Anything else is kInput, with the reason in
// words.
Expected<Alphabet> ParseAlphabetFile(std::string_view utf8);

// Distinct characters, none a line break, U+FEFF nor a NUL, enough for 282
// distinct codes of three characters (at least 7). Anything else is kInput,
// with the reason in words.
Expected<Text> ParseCodeChars(std::string_view utf8);

// 282 distinct three-character codes over `characters`, each character of
// each code drawn uniformly, a code equal to an earlier one drawn again.
CodeTable DrawCodeTable(TextView characters, SystemRandom& random);
// The same from any source of draws: `below(n)` is a whole number from 0 to
// n - 1, each equally likely. Benchmarks and tests make keys as keygen does
// from a seeded generator, so that they can be made again.
CodeTable DrawCodeTable(TextView characters,
                        const std::function<std::uint32_t(std::uint32_t)>& below);

}  // namespace homofon
