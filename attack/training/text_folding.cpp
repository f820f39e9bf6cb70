// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/training/text_folding.h"

namespace homofon::attack {

TextView TypedForm(char32_t c) {
  switch (c) {
    case U'\u201C':  // left double quotation mark
    case U'\u201D':  // right double quotation mark
    case U'\u201E':  // double low-9 quotation mark, the Polish opening quote
    case U'\u00AB':
    case U'\u00BB':
    case U'\u2033':
      return U"\"";
    case U'\u2018':
    case U'\u2019':
    case U'\u201A':
    case U'\u2032':
      return U"'";
    case U'\u2010':
    case U'\u2011':
    case U'\u2012':
    case U'\u2013':  // en dash
    case U'\u2014':  // em dash
    case U'\u2015':
    case U'\u2212':  // minus sign
      return U"-";
    case U'\u2026':
      return U"...";
    default:
      return {};
  }
}

char32_t LowerLatin(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // Latin Extended-A pairs capitals and small letters as even and odd code
  // points, shifted by one between U+0138 and U+0149 and after U+0178.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  return c;
}

char32_t FoldedClassKey(char32_t c) {
  if (c == U' ') return c;
  if (c >= U'0' && c <= U'9') return U'0';
  const char32_t lower = LowerLatin(c);
  if ((lower >= U'a' && lower <= U'z') || (lower >= 0xDF && lower <= 0x17F && lower != 0xF7)) {
    return lower;
  }
  if (c == U'.' || c == U'!' || c == U'?') return U'.';
  if (c == U',' || c == U';' || c == U':') return U',';
  return U'-';
}

}  // namespace homofon::attack
