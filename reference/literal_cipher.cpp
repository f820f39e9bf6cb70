// SPDX-License-Identifier: GPL-3.0-or-later
#include "reference/literal_cipher.h"

namespace homofon::reference {

void LiteralEncodeLines(const Alphabet& alphabet, const CodeTable& code_table, Draw& draw,
                        const LineList& source, LineList& target) {
  // Emptied before the source is read, so the two lists must be distinct objects.
  target.Clear();
  const std::size_t count = source.Count();
  for (std::size_t i = 0; i < count; ++i) {
    const Text line = source.LineAt(i);
    Text out_line;
    for (std::size_t p = 0; p < line.size(); ++p) {
      const Text character(1, line[p]);
      // No early exit: a symbol in two rows adds a code from each, one draw per match in row
      // order. A character in no row takes no draw.
      for (int row = 1; row <= kSymbolRows; ++row) {
        if (character == alphabet[row]) {
          out_line += code_table[row][draw.Below(kCodeColumns) + 1];
        }
      }
    }
    target.Append(out_line);
  }
}

void LiteralDecodeLines(const Alphabet& alphabet, const CodeTable& code_table,
                        const LineList& source, LineList& target) {
  target.Clear();
  const std::size_t count = source.Count();
  for (std::size_t i = 0; i < count; ++i) {
    const Text line = source.LineAt(i);
    Text out_line;
    Text group;
    for (std::size_t p = 0; p < line.size(); ++p) {
      group.push_back(line[p]);
      if (group.size() < 3) continue;
      // A code repeated in several cells adds the symbol of each.
      for (int row = 1; row <= kSymbolRows; ++row) {
        for (int column = 1; column <= kCodeColumns; ++column) {
          if (group == code_table[row][column]) out_line += alphabet[row];
        }
      }
      // Cleared with or without a match, so an unknown group is skipped whole.
      group.clear();
    }
    // A leftover of one or two characters is dropped: 1234567 gives only 123 and 456.
    target.Append(out_line);
  }
}

}  // namespace homofon::reference
