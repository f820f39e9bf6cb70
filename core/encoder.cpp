#include "core/encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace homofon {

namespace {

// Everything the encoder needs to know about the tables, laid out so that the
// work for one character is a lookup in a small array: the plain way, 94
// comparisons for every character, is what made a large text slow.
class EncodeIndex {
 public:
  EncodeIndex(const Alphabet& alphabet, const CodeTable& code_table) {
    rows_of_slot_.emplace_back();  // slot 0: no match
    simple_ = true;
    for (int row = 1; row <= kSymbolRows; ++row) {
      if (alphabet[row].size() != 1) continue;  // only a one-character entry can match
      const std::uint8_t slot = SlotFor(alphabet[row][0]);
      rows_of_slot_[slot].push_back(row);
      std::size_t longest_code = 0;
      for (int column = 1; column <= kCodeColumns; ++column) {
        const Text& code = code_table[row][column];
        longest_code = std::max(longest_code, code.size());
        if (code.size() == 3) {
          std::copy(code.begin(), code.end(), three_[slot][column - 1].begin());
        } else {
          simple_ = false;
        }
      }
      longest_output_[slot] += longest_code;
      simple_ = simple_ && rows_of_slot_[slot].size() == 1;
    }
  }

  // Every character matches at most one row and every code it can give has
  // three characters: the usual key, which takes the fast path.
  bool Simple() const { return simple_; }

  // 0 when `c` matches no row; in a simple key, the slot stands for its one row.
  std::uint8_t SlotOf(char32_t c) const {
    return c < kBasicPlane ? basic_plane_slots_[c] : SlotBeyondBasicPlane(c);
  }
  // SlotOf for a character at or above kBasicPlane.
  std::uint8_t SlotBeyondBasicPlane(char32_t c) const {
    const auto found = other_slots_.find(c);
    return found == other_slots_.end() ? 0 : found->second;
  }

  const std::vector<int>& RowsOf(std::uint8_t slot) const { return rows_of_slot_[slot]; }
  std::size_t LongestOutput(std::uint8_t slot) const { return longest_output_[slot]; }

  static constexpr char32_t kBasicPlane = 0x10000;
  // A simple key's codes, each padded to four characters (the fourth a zero)
  // so that the encoder moves one as a single 16-byte unit.
  using PaddedCodes = std::array<std::array<char32_t, 4>, kCodeColumns>;

  // The slots of the characters below kBasicPlane, by character.
  const std::uint8_t* BasicPlaneSlots() const { return basic_plane_slots_.data(); }
  // A simple key's codes by slot.
  const PaddedCodes* CodesBySlot() const { return three_.data(); }

 private:
  static constexpr std::size_t kSlots = kSymbolRows + 1;  // at most 94 symbols, and slot 0

  std::uint8_t SlotFor(char32_t symbol) {
    std::uint8_t& slot = symbol < kBasicPlane ? basic_plane_slots_[symbol] : other_slots_[symbol];
    if (slot == 0) {
      slot = static_cast<std::uint8_t>(rows_of_slot_.size());
      rows_of_slot_.emplace_back();
    }
    return slot;
  }

  bool simple_ = true;
  std::vector<std::uint8_t> basic_plane_slots_ = std::vector<std::uint8_t>(kBasicPlane);
  std::unordered_map<char32_t, std::uint8_t> other_slots_;
  std::vector<std::vector<int>> rows_of_slot_;
  std::array<std::size_t, kSlots> longest_output_{};
  // Slot 0 holds a dummy that is written past the end of the output and never
  // counted.
  std::array<PaddedCodes, kSlots> three_{};
};

// Appends the codes of one line at out_line[0...] and returns their length.
// The usual key: no branch on whether a character matched, since text mixes
// symbols and other characters unpredictably. A character that does not match
// writes the dummy code, takes no draw and adds no length.
std::size_t EncodeSimpleLine(const EncodeIndex& index, Draw& draw, TextView line, Text& out_line) {
  // Room for a whole padded code after the last one counted.
  if (out_line.size() < 3 * line.size() + 4) out_line.resize(3 * line.size() + 4);
  char32_t* const out = out_line.data();
  // The tables in local variables: the compiler must assume that a copy into
  // the output may change anything reached through memory, the index's own
  // pointers included, but not these.
  const std::uint8_t* const basic_plane_slots = index.BasicPlaneSlots();
  const EncodeIndex::PaddedCodes* const codes = index.CodesBySlot();
  Draw::ThreeRun run(draw);
  std::size_t length = 0;
  auto encode = [&](char32_t c, auto below_three_if) {
    const std::uint8_t slot =
        c < EncodeIndex::kBasicPlane ? basic_plane_slots[c] : index.SlotBeyondBasicPlane(c);
    const bool matched = slot != 0;
    const std::uint32_t column_index = below_three_if(matched);
    // One 16-byte copy: the padding lands where the next code, or nothing
    // that counts, goes.
    std::memcpy(out + length, codes[slot][column_index].data(), 4 * sizeof(char32_t));
    length += 3 * static_cast<std::size_t>(matched);
  };
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t left = run.LeftInBlock();
    if (left == 0) {
      // The block is used up: a new value is drawn only when a character
      // matches, as one draw at a time would.
      encode(line[i++], [&run](bool take) { return run.BelowThreeIf(take); });
      continue;
    }
    // Each character takes at most one draw, so the next `left` characters
    // cannot run out of the block: no check and no call in this loop.
    const std::size_t end = std::min(line.size(), i + left);
    for (; i < end; ++i) {
      encode(line[i], [&run](bool take) { return run.BelowThreeIfInBlock(take); });
    }
  }
  return length;
}

// Any other key: a character may match several rows, each with its own draw
// in ascending row order, and codes may have any length.
std::size_t EncodeLine(const EncodeIndex& index, const CodeTable& code_table, Draw& draw,
                       TextView line, Text& out_line) {
  std::size_t length = 0;
  for (const char32_t c : line) {
    const std::uint8_t slot = index.SlotOf(c);
    if (slot == 0) continue;
    if (length + index.LongestOutput(slot) > out_line.size()) {
      out_line.resize(std::max(2 * out_line.size(), length + index.LongestOutput(slot)));
    }
    for (const int row : index.RowsOf(slot)) {
      const Text& code = code_table[row][draw.Below(kCodeColumns) + 1];
      std::copy(code.begin(), code.end(), out_line.begin() + static_cast<std::ptrdiff_t>(length));
      length += code.size();
    }
  }
  return length;
}

}  // namespace

void EncodeLines(const Alphabet& alphabet, const CodeTable& code_table, Draw& draw,
                 const LineList& source, LineList& target) {
  target.Empty();
  const std::size_t count = source.Count();
  if (count == 0) return;
  const EncodeIndex index(alphabet, code_table);
  // OutLine: a buffer that only grows, written in place. Each line starts at
  // its beginning, so nothing of a line that a failure cut short can reach
  // the next command's output.
  Text out_line;
  Text scratch;  // holds a source line only for a list that cannot show it in place
  for (std::size_t i = 0; i < count; ++i) {
    const TextView line = source.LineView(i, scratch);
    const std::size_t length = index.Simple() ? EncodeSimpleLine(index, draw, line, out_line)
                                              : EncodeLine(index, code_table, draw, line, out_line);
    target.Append(TextView(out_line).substr(0, length));
  }
}

}  // namespace homofon
