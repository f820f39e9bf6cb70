// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/text/text.h"

namespace homofon::attack {

// What a person's keyboard would have typed for a typographic mark: straight
// quotes for curly and low ones, a hyphen for dashes, three full stops for an
// ellipsis. Empty when `c` is not such a mark. Text written with these marks
// loses them to an alphabet that lacks them, which a user's typed text does
// not, so training text is folded first.
TextView TypedForm(char32_t c);

// The lower-case form of a Latin letter (ASCII, Latin-1, Latin Extended-A);
// any other character unchanged.
char32_t LowerLatin(char32_t c);

// The class a character falls into when case, digits and marks are folded:
// the space, one for all digits, the lower-case letter, and three for marks
// (ends of sentences . ! ?, pauses , ; :, and every other mark).
char32_t FoldedClassKey(char32_t c);

}  // namespace homofon::attack
