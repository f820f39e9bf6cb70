// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace homofon::attack {

// How a cipher of free homophones writes its symbols: each character other
// than white space is one, or each white-space separated token is one.
enum class SymbolForm { kChars, kWords };

}  // namespace homofon::attack
