#include "core/encoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/encode_index.h"

namespace homofon {

namespace {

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
