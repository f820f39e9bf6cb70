#include "decoder.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace homofon {

namespace {

constexpr std::size_t kGroupLength = 3;

// Three code points packed into one key; 21 bits each hold any code point.
std::uint64_t PackGroup(const char32_t* group) {
  return (static_cast<std::uint64_t>(group[0] & 0x1FFFFF) << 42) |
         (static_cast<std::uint64_t>(group[1] & 0x1FFFFF) << 21) |
         static_cast<std::uint64_t>(group[2] & 0x1FFFFF);
}

// A group to the alphabet entries of the cells whose code equals it, already
// in cell order. Only three-character codes can equal a group.
class CodeIndex {
 public:
  CodeIndex(const Alphabet& alphabet, const CodeTable& code_table) {
    for (int row = 1; row <= kSymbolRows; ++row) {
      for (int column = 1; column <= kCodeColumns; ++column) {
        const Text& code = code_table[row][column];
        if (code.size() != kGroupLength || !FitsKey(code)) continue;
        symbols_[PackGroup(code.data())] += alphabet[row];
      }
    }
  }

  const Text* SymbolsOf(const char32_t* group) const {
    if (!FitsKey(TextView(group, kGroupLength))) return nullptr;
    const auto found = symbols_.find(PackGroup(group));
    return found == symbols_.end() ? nullptr : &found->second;
  }

 private:
  // Values past the code point range would alias once packed.
  static bool FitsKey(TextView group) {
    for (char32_t c : group) {
      if (c > 0x1FFFFF) return false;
    }
    return true;
  }

  std::unordered_map<std::uint64_t, Text> symbols_;
};

}  // namespace

void DecodeLines(const Alphabet& alphabet, const CodeTable& code_table, const LineList& source,
                 LineList& target) {
  target.Empty();
  const std::size_t count = source.Count();
  if (count == 0) return;
  const CodeIndex index(alphabet, code_table);
  Text out_line;
  for (std::size_t i = 0; i < count; ++i) {
    out_line.clear();
    const Text line = source.LineAt(i);
    const std::size_t whole_groups = line.size() / kGroupLength;
    for (std::size_t g = 0; g < whole_groups; ++g) {
      if (const Text* symbols = index.SymbolsOf(line.data() + g * kGroupLength)) {
        out_line += *symbols;
      }
    }
    target.Append(out_line);
  }
}

}  // namespace homofon
