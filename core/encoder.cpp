#include "encoder.h"

#include <unordered_map>
#include <vector>

namespace homofon {

namespace {

// A character to the alphabet rows that hold exactly it, in ascending order.
// Latin-1 characters, the common case, are looked up in a flat array.
class SymbolIndex {
 public:
  explicit SymbolIndex(const Alphabet& alphabet) {
    for (int row = 1; row <= kSymbolRows; ++row) {
      if (alphabet[row].size() != 1) continue;  // only a one-character entry can match
      const char32_t symbol = alphabet[row][0];
      if (symbol < kDirect) {
        direct_[symbol].push_back(row);
      } else {
        others_[symbol].push_back(row);
      }
    }
  }

  const std::vector<int>* RowsOf(char32_t c) const {
    if (c < kDirect) return direct_[c].empty() ? nullptr : &direct_[c];
    const auto found = others_.find(c);
    return found == others_.end() ? nullptr : &found->second;
  }

 private:
  static constexpr char32_t kDirect = 256;
  std::vector<int> direct_[kDirect];
  std::unordered_map<char32_t, std::vector<int>> others_;
};

}  // namespace

void EncodeLines(const Alphabet& alphabet, const CodeTable& code_table, Draw& draw,
                 const LineList& source, LineList& target) {
  target.Empty();
  const std::size_t count = source.Count();
  if (count == 0) return;
  const SymbolIndex index(alphabet);
  Text out_line;
  for (std::size_t i = 0; i < count; ++i) {
    // OutLine starts empty for every line, so nothing of a line that a failure
    // cut short can reach the next command's output.
    out_line.clear();
    const Text line = source.LineAt(i);
    for (const char32_t c : line) {
      const std::vector<int>* rows = index.RowsOf(c);
      if (rows == nullptr) continue;
      for (const int row : *rows) {
        const auto column = static_cast<int>(draw.Below(kCodeColumns)) + 1;
        out_line += code_table[row][column];
      }
    }
    target.Append(out_line);
  }
}

}  // namespace homofon
