// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/plain_text.h"

#include <cstdint>
#include <iterator>

#include "core/key/key_material.h"

namespace homofon::bench {

Text GeneratePlainText(std::size_t size, std::size_t line_length) {
  // The default alphabet, in row order, and characters that it leaves out.
  const Text symbols = DefaultAlphabetSymbols();
  static constexpr char32_t kOthers[] = {U'\u00E9', U'\u00FC', U'#', U'\t'};
  std::uint64_t state = 0x5EED;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33);
  };
  Text text;
  text.reserve(size + 128);
  while (text.size() < size) {
    const std::size_t length = line_length != 0 ? line_length : 40 + next() % 80;
    for (std::size_t i = 0; i < length; ++i) {
      const std::uint32_t pick = next() % 100;
      text.push_back(pick < 70   ? symbols[next() % symbols.size()]
                     : pick < 85 ? U' '
                                 : kOthers[next() % std::size(kOthers)]);
    }
    text += U"\r\n";
  }
  return text;
}

}  // namespace homofon::bench
