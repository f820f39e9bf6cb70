#include "core/decoder.h"

#include <algorithm>
#include <cstdint>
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
// joined in cell order. Only three-character codes can equal a group. An
// open-addressing table: at most 282 keys in 1,024 slots, so a probe almost
// always ends at its first slot.
class CodeIndex {
 public:
  CodeIndex(const Alphabet& alphabet, const CodeTable& code_table) {
    for (int row = 1; row <= kSymbolRows; ++row) {
      for (int column = 1; column <= kCodeColumns; ++column) {
        const Text& code = code_table[row][column];
        if (code.size() != kGroupLength || !FitsKey(code.data())) continue;
        Slot& slot = slots_[SlotFor(PackGroup(code.data()))];
        if (slot.key == kEmpty) {
          slot.key = PackGroup(code.data());
          slot.symbols = symbols_.size();
          symbols_.emplace_back();
        }
        symbols_[slot.symbols] += alphabet[row];
      }
    }
  }

  const Text* SymbolsOf(const char32_t* group) const {
    if (!FitsKey(group)) return nullptr;
    const std::uint64_t key = PackGroup(group);
    const Slot& slot = slots_[SlotFor(key)];
    return slot.key == key ? &symbols_[slot.symbols] : nullptr;
  }

 private:
  static constexpr std::uint64_t kEmpty = UINT64_MAX;  // no packed group has all 64 bits set
  static constexpr int kSlotBits = 10;

  struct Slot {
    std::uint64_t key = kEmpty;
    std::size_t symbols = 0;
  };

  // Values past the code point range would alias once packed.
  static bool FitsKey(const char32_t* group) {
    return (group[0] | group[1] | group[2]) <= 0x1FFFFF;
  }

  // The slot that holds `key`, or the empty one where it would go.
  std::size_t SlotFor(std::uint64_t key) const {
    std::size_t i = (key * 0x9E3779B97F4A7C15) >> (64 - kSlotBits);
    while (slots_[i].key != kEmpty && slots_[i].key != key) i = (i + 1) & (slots_.size() - 1);
    return i;
  }

  std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << kSlotBits);
  std::vector<Text> symbols_;
};

}  // namespace

void DecodeLines(const Alphabet& alphabet, const CodeTable& code_table, const LineList& source,
                 LineList& target) {
  target.Empty();
  const std::size_t count = source.Count();
  if (count == 0) return;
  const CodeIndex index(alphabet, code_table);
  // OutLine: a buffer that only grows, written in place and started afresh
  // for every line, so nothing of one line or command reaches the next.
  Text out_line;
  Text scratch;  // holds a source line only for a list that cannot show it in place
  for (std::size_t i = 0; i < count; ++i) {
    const TextView line = source.LineView(i, scratch);
    const std::size_t whole_groups = line.size() / kGroupLength;
    std::size_t length = 0;
    for (std::size_t g = 0; g < whole_groups; ++g) {
      const Text* symbols = index.SymbolsOf(line.data() + g * kGroupLength);
      if (symbols == nullptr) continue;
      if (length + symbols->size() > out_line.size()) {
        out_line.resize(std::max(2 * out_line.size(), length + symbols->size() + whole_groups));
      }
      if (symbols->size() == 1) {
        out_line[length] = (*symbols)[0];  // the usual key: one symbol per code
      } else {
        std::copy(symbols->begin(), symbols->end(),
                  out_line.begin() + static_cast<std::ptrdiff_t>(length));
      }
      length += symbols->size();
    }
    target.Append(TextView(out_line).substr(0, length));
  }
}

}  // namespace homofon
