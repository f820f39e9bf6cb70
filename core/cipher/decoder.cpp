// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/decoder.h"

#include <algorithm>

#include "internal/line_buffer.h"

namespace homofon {

Decoder::Decoder(const Alphabet& alphabet, const CodeTable& code_table)
    : index_(alphabet, code_table) {
  text_symbols_.by_entry.resize(index_.EntryCount() + 1);
  utf8_symbols_.by_entry.resize(index_.EntryCount() + 1);
  text_symbols_.longest = text_symbols_.by_entry[0].units.size();
  utf8_symbols_.longest = utf8_symbols_.by_entry[0].units.size();
  for (std::size_t entry = 1; entry <= index_.EntryCount(); ++entry) {
    const Text& symbols = index_.Symbols(entry);
    const std::string utf8 = EncodeUtf8(symbols);
    Add<char32_t>(entry, symbols, text_symbols_);
    Add<char>(entry, utf8, utf8_symbols_);
  }
}

template <class Unit>
void Decoder::Add(std::size_t entry, std::basic_string_view<Unit> symbols,
                  SymbolTable<Unit>& table) {
  Symbols<Unit>& added = table.by_entry[entry];
  added.size = static_cast<std::uint32_t>(symbols.size());
  if (symbols.size() <= added.units.size()) {
    std::copy(symbols.begin(), symbols.end(), added.units.begin());
  } else {
    added.offset = static_cast<std::uint32_t>(table.long_symbols.size());
    table.long_symbols += symbols;
  }
  table.longest = std::max(table.longest, symbols.size());
}

namespace {

constexpr std::size_t kGroupLength = 3;

}  // namespace

void DecodeLines(const Alphabet& alphabet, const CodeTable& code_table, const LineList& source,
                 LineList& target) {
  target.Clear();
  const std::size_t count = source.Count();
  if (count == 0) return;
  const Decoder decoder(alphabet, code_table);
  // OutLine: a buffer that only grows, written in place and started afresh
  // for every line, so nothing of one line or command reaches the next.
  Text out_line;
  Text scratch;  // holds a source line only for a list that cannot show it in place
  for (std::size_t i = 0; i < count; ++i) {
    const TextView line = source.LineView(i, scratch);
    const std::size_t whole = line.size() / kGroupLength * kGroupLength;
    LineBuffer output(out_line);
    std::size_t at = 0;
    while (at < whole) {
      at = decoder.FastGroups<char32_t>(Decoder::CharacterInput{line.data()}, at, whole, output);
      // A group the loop does not read holds a value past the code point
      // range, and so equals no code.
      if (at < whole) at += kGroupLength;
    }
    target.Append(output.Line());
  }
}

}  // namespace homofon
