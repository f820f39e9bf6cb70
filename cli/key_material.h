// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "core/error/error.h"
#include "core/key/code_tables.h"
#include "core/key/key_material.h"

// The alphabet as keygen and attack take it on the command line.
namespace homofon::cli {

// --alphabet FILE|ascii as keygen and attack take it: the default alphabet
// when `option` is empty, the ASCII one for "ascii" (a file of that name is
// given as ./ascii), else the alphabet file it names. A file that cannot be
// read or is not an alphabet is kInput, its message naming the file.
Expected<Alphabet> AlphabetFromOption(const std::string& option);

}  // namespace homofon::cli
