// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/transposition/order_statistics.h"

#include <algorithm>

namespace homofon::attack {

namespace {

// Counts each key that was seen before: sorting the keys is as fast as a
// hash set at the sizes of a grid, and needs no hash.
std::size_t Repeats(std::vector<std::uint64_t>& keys) {
  std::sort(keys.begin(), keys.end());
  std::size_t repeats = 0;
  for (std::size_t i = 1; i < keys.size(); ++i) repeats += keys[i] == keys[i - 1];
  return repeats;
}

}  // namespace

std::size_t RepeatedPairs(const std::vector<std::uint32_t>& symbols, std::size_t distance) {
  if (distance == 0 || symbols.size() <= distance) return 0;
  std::vector<std::uint64_t> keys;
  keys.reserve(symbols.size() - distance);
  for (std::size_t i = 0; i + distance < symbols.size(); ++i) {
    keys.push_back(std::uint64_t{symbols[i]} << 32 | symbols[i + distance]);
  }
  return Repeats(keys);
}

std::size_t RepeatedTriples(const std::vector<std::uint32_t>& symbols) {
  if (symbols.size() < 3) return 0;
  // Three symbol numbers of 21 bits each: a cipher of more distinct symbols
  // than that has no repeats worth counting anyway, and its high bits only
  // merge triples that differ there.
  std::vector<std::uint64_t> keys;
  keys.reserve(symbols.size() - 2);
  constexpr std::uint64_t kMask = (std::uint64_t{1} << 21) - 1;
  for (std::size_t i = 0; i + 2 < symbols.size(); ++i) {
    keys.push_back((symbols[i] & kMask) << 42 | (symbols[i + 1] & kMask) << 21 |
                   (symbols[i + 2] & kMask));
  }
  return Repeats(keys);
}

double IndexOfCoincidence(const std::vector<std::uint32_t>& symbols) {
  if (symbols.size() < 2) return 0;
  std::vector<std::uint32_t> sorted = symbols;
  std::sort(sorted.begin(), sorted.end());
  double same = 0;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    const double n = static_cast<double>(j - i);
    same += n * (n - 1);
    i = j;
  }
  const double total = static_cast<double>(symbols.size());
  return same / (total * (total - 1));
}

}  // namespace homofon::attack
