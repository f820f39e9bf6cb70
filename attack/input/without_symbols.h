// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "attack/input/cipher.h"

namespace homofon::attack {

// `cipher` with the symbols that `dropped` marks (by symbol) taken out of
// its text as though they had never been written: nulls, which stand for no
// letter. The symbols keep their numbers, with no places. Places of the new
// text count the letters that are left: a piece of the sample begins where
// it did, less the places dropped before it in the sample.
Cipher WithoutSymbols(const Cipher& cipher, const std::vector<bool>& dropped);

}  // namespace homofon::attack
