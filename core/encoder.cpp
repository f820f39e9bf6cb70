#include "encoder.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace homofon {

namespace {

// What one input character turns into: the alphabet rows that hold exactly
// it, in ascending order, and the most characters their codes can add.
struct Matches {
  std::vector<int> rows;
  std::size_t longest_output = 0;
};

// A character to its matches. Latin-1 characters, the common case, are looked
// up in a flat array.
class SymbolIndex {
 public:
  SymbolIndex(const Alphabet& alphabet, const CodeTable& code_table) {
    for (int row = 1; row <= kSymbolRows; ++row) {
      if (alphabet[row].size() != 1) continue;  // only a one-character entry can match
      const char32_t symbol = alphabet[row][0];
      Matches& matches = symbol < kDirect ? direct_[symbol] : others_[symbol];
      matches.rows.push_back(row);
      std::size_t longest_code = 0;
      for (int column = 1; column <= kCodeColumns; ++column) {
        longest_code = std::max(longest_code, code_table[row][column].size());
      }
      matches.longest_output += longest_code;
    }
  }

  const Matches* Find(char32_t c) const {
    if (c < kDirect) return direct_[c].rows.empty() ? nullptr : &direct_[c];
    const auto found = others_.find(c);
    return found == others_.end() ? nullptr : &found->second;
  }

 private:
  static constexpr char32_t kDirect = 256;
  Matches direct_[kDirect];
  std::unordered_map<char32_t, Matches> others_;
};

// Codes are nearly always three characters long: copied one by one they cost
// a fraction of a call to a general copy routine.
inline void CopyCode(const Text& code, char32_t* to) {
  const char32_t* from = code.data();
  switch (code.size()) {
    case 3:
      to[2] = from[2];
      [[fallthrough]];
    case 2:
      to[1] = from[1];
      [[fallthrough]];
    case 1:
      to[0] = from[0];
      [[fallthrough]];
    case 0:
      break;
    default:
      std::copy(code.begin(), code.end(), to);
  }
}

}  // namespace

void EncodeLines(const Alphabet& alphabet, const CodeTable& code_table, Draw& draw,
                 const LineList& source, LineList& target) {
  target.Empty();
  const std::size_t count = source.Count();
  if (count == 0) return;
  const SymbolIndex index(alphabet, code_table);
  // OutLine: written through an index into a buffer that only grows, since
  // appending code by code costs more than the lookup and the draw together.
  Text out_line;
  for (std::size_t i = 0; i < count; ++i) {
    // It starts empty for every line, so nothing of a line that a failure cut
    // short can reach the next command's output.
    std::size_t length = 0;
    const Text line = source.LineAt(i);
    for (const char32_t c : line) {
      const Matches* matches = index.Find(c);
      if (matches == nullptr) continue;
      if (length + matches->longest_output > out_line.size()) {
        out_line.resize(std::max(2 * out_line.size(), length + matches->longest_output));
      }
      for (const int row : matches->rows) {
        const Text& code = code_table[row][draw.Below(kCodeColumns) + 1];
        CopyCode(code, out_line.data() + length);
        length += code.size();
      }
    }
    target.Append(TextView(out_line).substr(0, length));
  }
}

}  // namespace homofon
