// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The case pairs of the alphabets that models are built for, as Unicode
// gives them: Latin (Basic, Latin-1, Extended-A and -B, Extended
// Additional), Greek, Cyrillic and Armenian; and which characters are
// letters without case (Hebrew, Arabic, Georgian). Enough for the languages
// whose text a model is built from, without a library of all of Unicode.
namespace homofon::attack {

// The small letter of a capital; any other character unchanged.
char32_t SmallLetter(char32_t c);

// The capital of a small letter; any other character unchanged. A small
// letter without a capital of its own in use (ß) is its own capital.
char32_t CapitalLetter(char32_t c);

// Whether `c` is a letter of one of the alphabets above.
bool IsLetter(char32_t c);

}  // namespace homofon::attack
