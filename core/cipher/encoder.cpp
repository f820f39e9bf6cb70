// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/encoder.h"

#include <algorithm>
#include <bit>

#include "internal/line_buffer.h"

namespace homofon {

namespace {

// The length of the longest of one row's codes.
template <class Row>
std::size_t LongestCode(const Row& codes) {
  std::size_t longest = 0;
  for (const auto& code : codes) longest = std::max(longest, code.size());
  return longest;
}

}  // namespace

Encoder::Encoder(const Alphabet& alphabet, const CodeTable& code_table, Draw& draw)
    : index_(alphabet), draw_(draw) {
  for (int row = 1; row <= kSymbolRows; ++row) {
    for (int column = 1; column <= kCodeColumns; ++column) {
      text_codes_[row][column - 1] = code_table[row][column];
      utf8_codes_[row][column - 1] = EncodeUtf8(code_table[row][column]);
    }
  }
  // Slot 0: left out, an empty code and no draw.
  fast_text_codes_.resize(kCodeColumns * (index_.SlotCount() + 1));
  fast_utf8_codes_.resize(kCodeColumns * (index_.SlotCount() + 1));
  for (std::uint8_t slot = 1; slot <= index_.SlotCount(); ++slot) {
    std::size_t text_length = 0;
    std::size_t utf8_length = 0;
    for (const int row : index_.RowsOf(slot)) {
      text_length += LongestCode(text_codes_[row]);
      utf8_length += LongestCode(utf8_codes_[row]);
    }
    longest_text_ = std::max(longest_text_, text_length);
    longest_utf8_ = std::max(longest_utf8_, utf8_length);
    const std::vector<int>& rows = index_.RowsOf(slot);
    const char32_t symbol = index_.SymbolOf(slot);
    // Only a symbol of one row whose codes are short takes the fast loop; it
    // has a slot in the table only below the basic plane's end.
    const bool fast = rows.size() == 1 && utf8_length <= 3;
    if (symbol < EncodeIndex::kBasicPlane) fast_slots_[symbol] = fast ? slot : kGeneralPath;
    if (!fast) continue;
    for (int column = 0; column < kCodeColumns; ++column) {
      const Text& text = text_codes_[rows.front()][column];
      const std::string& utf8 = utf8_codes_[rows.front()][column];
      FastCode<char32_t>& text_code = fast_text_codes_[kCodeColumns * slot + column];
      FastCode<char>& utf8_code = fast_utf8_codes_[kCodeColumns * slot + column];
      std::copy(text.begin(), text.end(), text_code.begin());
      text_code[3] = static_cast<char32_t>(text.size());
      std::copy(utf8.begin(), utf8.end(), utf8_code.begin());
      utf8_code[3] = static_cast<char>(utf8.size());
    }
  }
  // Room for the word loop's reads at kUnusualByte, which it never keeps.
  static_assert(kCodeColumns * (kSymbolRows + 1) <= kUnusualByte);
  fast_utf8_codes_.resize(kUnusualByte + kCodeColumns);
  // The breaks end a line, which its caller sees to.
  for (const char32_t c : {U'\n', U'\r', kLineSeparator, U'\u2029', U'\uFDD0', U'\uFDD1'}) {
    fast_slots_[c] = kGeneralPath;
  }
  // The word loop reads the first byte of a word in its lowest bits.
  ascii_words_ = std::endian::native == std::endian::little;
  for (char32_t c = 0; c < ascii_steps_.size(); ++c) {
    const std::uint8_t slot = fast_slots_[c];
    if (c == U'\n' || c == U'\r') continue;
    if (slot == kGeneralPath) ascii_words_ = false;
    AsciiStep& step = ascii_steps_[c];
    usual_first_code_[c] = kUnusualByte;
    if (slot == 0 || slot == kGeneralPath) continue;
    step.first_code = static_cast<std::uint16_t>(kCodeColumns * slot);
    step.draws = 1;
    bool three_bytes = true;
    for (int column = 0; column < kCodeColumns; ++column) {
      if (fast_utf8_codes_[step.first_code + column][3] != 3) three_bytes = false;
    }
    if (three_bytes) usual_first_code_[c] = step.first_code;
  }
}

template <class Unit>
std::size_t Encoder::EncodeCharacter(char32_t c, Unit* out) {
  const std::uint8_t slot = index_.SlotOf(c);
  if (slot == 0) return 0;
  const Codes<Unit>& codes = AllCodes<Unit>();
  std::size_t length = 0;
  for (const int row : index_.RowsOf(slot)) {
    const std::basic_string<Unit>& code = codes[row][draw_.Below(kCodeColumns)];
    std::copy(code.begin(), code.end(), out + length);
    length += code.size();
  }
  return length;
}

template std::size_t Encoder::EncodeCharacter<char32_t>(char32_t c, char32_t* out);
template std::size_t Encoder::EncodeCharacter<char>(char32_t c, char* out);

void EncodeLines(const Alphabet& alphabet, const CodeTable& code_table, Draw& draw,
                 const LineList& source, LineList& target) {
  target.Clear();
  const std::size_t count = source.Count();
  if (count == 0) return;
  Encoder encoder(alphabet, code_table, draw);
  // OutLine: a buffer that only grows, written in place. Each line starts at
  // its beginning, so nothing of a line that a failure cut short can reach
  // the next command's output.
  Text out_line;
  Text scratch;  // holds a source line only for a list that cannot show it in place
  for (std::size_t i = 0; i < count; ++i) {
    const TextView line = source.LineView(i, scratch);
    const Encoder::CharacterInput input{line.data()};
    LineBuffer output(out_line);
    std::size_t at = 0;
    while (at < line.size()) {
      at = encoder.FastRun<char32_t>(input, at, line.size(), output);
      if (at == line.size()) break;
      // A character the fast loop leaves: beyond the basic plane, or of a
      // symbol with several rows or long codes.
      output.Advance(
          encoder.EncodeCharacter(line[at++], output.Reserve(encoder.LongestOutput<char32_t>())));
    }
    target.Append(output.Line());
  }
}

}  // namespace homofon
