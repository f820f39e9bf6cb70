// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/training/letter_case.h"

#include <array>

namespace homofon::attack {

namespace {

// A block where capitals and small letters alternate: capital at an even
// (or odd) code point, its small letter just after.
struct AlternatingBlock {
  char32_t first;  // a capital
  char32_t last;   // a small letter
};

// Latin Extended-A and -B, Greek's archaic letters, Cyrillic's extensions
// and Latin Extended Additional, as runs of capital-small pairs.
constexpr std::array<AlternatingBlock, 17> kAlternating = {{
    {0x0100, 0x012F},
    {0x0132, 0x0137},
    {0x0139, 0x0148},
    {0x014A, 0x0177},
    {0x0179, 0x017E},
    {0x01CD, 0x01DC},
    {0x01DE, 0x01EF},
    {0x01F8, 0x021F},
    {0x0222, 0x0233},
    {0x0246, 0x024F},
    {0x03D8, 0x03EF},
    {0x0460, 0x0481},
    {0x048A, 0x04BF},
    {0x04C1, 0x04CE},
    {0x04D0, 0x052F},
    {0x1E00, 0x1E95},
    {0x1EA0, 0x1EFF},
}};

// A block of capitals whose small letters stand `shift` code points on.
struct ShiftedBlock {
  char32_t first;
  char32_t last;
  char32_t shift;
};

constexpr std::array<ShiftedBlock, 9> kShifted = {{
    {U'A', U'Z', 32},
    {0x00C0, 0x00D6, 32},
    {0x00D8, 0x00DE, 32},
    {0x0391, 0x03A1, 32},  // Greek
    {0x03A3, 0x03AB, 32},
    {0x0410, 0x042F, 32},  // Cyrillic
    {0x0400, 0x040F, 80},
    {0x0531, 0x0556, 48},  // Armenian
    {0x0388, 0x038A, 37},  // Greek with tonos
}};

}  // namespace

char32_t SmallLetter(char32_t c) {
  for (const ShiftedBlock& block : kShifted) {
    if (c >= block.first && c <= block.last) return c + block.shift;
  }
  for (const AlternatingBlock& block : kAlternating) {
    if (c >= block.first && c < block.last && (c - block.first) % 2 == 0) return c + 1;
  }
  switch (c) {
    case 0x0178:
      return 0x00FF;  // Ÿ
    case 0x0386:
      return 0x03AC;  // Ά
    case 0x038C:
      return 0x03CC;  // Ό
    case 0x038E:
      return 0x03CD;  // Ύ
    case 0x038F:
      return 0x03CE;  // Ώ
    case 0x1E9E:
      return 0x00DF;  // ẞ
    default:
      return c;
  }
}

char32_t CapitalLetter(char32_t c) {
  for (const ShiftedBlock& block : kShifted) {
    if (c >= block.first + block.shift && c <= block.last + block.shift) return c - block.shift;
  }
  for (const AlternatingBlock& block : kAlternating) {
    if (c > block.first && c <= block.last && (c - block.first) % 2 == 1) return c - 1;
  }
  switch (c) {
    case 0x00FF:
      return 0x0178;
    case 0x03AC:
      return 0x0386;
    case 0x03CC:
      return 0x038C;
    case 0x03CD:
      return 0x038E;
    case 0x03CE:
      return 0x038F;
    case 0x03C2:
      return 0x03A3;  // the final sigma is a sigma
    default:
      return c;
  }
}

bool IsLetter(char32_t c) {
  if (c == 0x00DF || c == 0x0138 || c == 0x0149) return true;  // ß, ĸ, ŉ: small, no capital
  if (c == 0x00D7 || c == 0x00F7) return false;                // × and ÷ among Latin-1's letters
  if (SmallLetter(c) != c || CapitalLetter(c) != c) return true;
  return (c >= 0x05D0 && c <= 0x05EA) ||  // Hebrew
         (c >= 0x0620 && c <= 0x064A) ||  // Arabic
         (c >= 0x10D0 && c <= 0x10FA);    // Georgian
}

}  // namespace homofon::attack
