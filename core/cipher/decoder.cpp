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
  MakeDirectTable(code_table);
}

void Decoder::MakeDirectTable(const CodeTable& code_table) {
  // The characters of the codes that a group can equal, in the order met.
  std::vector<char32_t> characters;
  for (int row = 1; row <= kSymbolRows; ++row) {
    for (int column = 1; column <= kCodeColumns; ++column) {
      const Text& code = code_table[row][column];
      if (code.size() != 3) continue;
      for (const char32_t c : code) {
        // A line break is never inside a line's group; such a code equals none.
        if (c == U'\n' || c == U'\r') continue;
        if (c >= 0x80) return;  // beyond what the table's places cover
        if (std::find(characters.begin(), characters.end(), c) == characters.end()) {
          characters.push_back(c);
        }
      }
    }
  }
  if (characters.size() > kMostDirectCharacters) return;
  // Places 0 to n - 1 for the codes' characters, n for any other ASCII but a
  // line break, in a group of base n + 1.
  const std::size_t base = characters.size() + 1;
  for (auto& places : direct_places_) places.fill(kNoPlace);
  const std::size_t weights[3] = {base * base, base, 1};
  for (char32_t c = 0; c < 0x80; ++c) {
    if (c == U'\n' || c == U'\r') continue;
    const auto found = std::find(characters.begin(), characters.end(), c);
    const std::size_t place = static_cast<std::size_t>(found - characters.begin());
    for (std::size_t k = 0; k < 3; ++k) {
      direct_places_[k][c] = static_cast<std::uint16_t>(place * weights[k]);
    }
  }
  const std::size_t size = base * base * base;
  text_direct_.resize(size);
  utf8_direct_.resize(size);
  for (std::size_t at = 0; at < size; ++at) {
    const std::size_t places[3] = {at / weights[0], at / weights[1] % base, at % base};
    if (places[0] == characters.size() || places[1] == characters.size() ||
        places[2] == characters.size()) {
      continue;  // a character of no code: no code equals the group
    }
    const std::size_t entry = index_.EntryOf(
        CodeIndex::Pack(characters[places[0]], characters[places[1]], characters[places[2]]));
    if (entry == 0) continue;
    AddDirect<char32_t>(at, entry, text_direct_);
    AddDirect<char>(at, entry, utf8_direct_);
  }
}

template <class Unit>
void Decoder::AddDirect(std::size_t at, std::size_t entry,
                        std::vector<DirectGroup<Unit>>& table) const {
  DirectGroup<Unit>& group = table[at];
  const Symbols<Unit>& symbols = Table<Unit>().by_entry[entry];
  group.entry = static_cast<std::uint16_t>(entry);
  group.size = static_cast<std::uint8_t>(std::min<std::size_t>(symbols.size, 0xFF));
  if (symbols.size <= group.units.size()) {
    group.kind = GroupKind::kShort;
    std::copy(symbols.units.begin(), symbols.units.begin() + symbols.size, group.units.begin());
  } else {
    group.kind = GroupKind::kLong;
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
