#include "core/decoder.h"

#include <algorithm>

#include "core/code_index.h"

namespace homofon {

namespace {

constexpr std::size_t kGroupLength = 3;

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
