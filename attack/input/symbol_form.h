// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace homofon::attack {

// How a cipher of free homophones writes its symbols: each character other
// than white space is one, each white-space separated token is one, or each
// group of a fixed number of digits.
enum class SymbolForm { kChars, kWords, kDigits };

// The symbol that stands where white space divides words (SymbolSyntax's
// `divided`): a space, which no symbol of any form can be.
inline constexpr std::string_view kDividerSymbol = " ";

// How a text is cut into symbols. A form alone is its plainest syntax:
// tokens between white space alone, groups of two digits, no dividers.
struct SymbolSyntax {
  SymbolSyntax(SymbolForm form_alone = SymbolForm::kChars) : form(form_alone) {}  // NOLINT

  SymbolForm form;
  // With kWords, the characters that separate tokens besides white space.
  std::u32string separators;
  // With kDigits, the digits of a group.
  unsigned width = 2;
  // White space between two symbols (a line end too) stands between words:
  // kDividerSymbol, once for each run of it, where it would otherwise be
  // layout.
  bool divided = false;
};

}  // namespace homofon::attack
