// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

namespace homofon::fuzz {

// Where a stream's input is cut into the pieces it is fed in, as a pipe or a
// file read in blocks would cut it: piece sizes from the fuzzer's input, used
// in turn, so that a cut can fall inside a character, between CR and LF or
// inside a token.
class Pieces {
 public:
  explicit Pieces(FuzzedDataProvider& provider) {
    const std::size_t count = provider.ConsumeIntegralInRange<std::size_t>(1, 8);
    for (std::size_t i = 0; i < count; ++i) {
      sizes_.push_back(provider.ConsumeIntegralInRange<std::size_t>(1, 300));
    }
  }

  // `bytes` cut in the sizes in turn, starting again with the first.
  std::vector<std::string_view> Cut(std::string_view bytes) const {
    std::vector<std::string_view> pieces;
    for (std::size_t i = 0; !bytes.empty(); ++i) {
      const std::size_t size = std::min(sizes_[i % sizes_.size()], bytes.size());
      pieces.push_back(bytes.substr(0, size));
      bytes.remove_prefix(size);
    }
    return pieces;
  }

 private:
  std::vector<std::size_t> sizes_;
};

// Where a text is cut into the several inputs of one command: up to `most`,
// at places from the fuzzer's input, an empty input among them now and then.
// Taken from the fuzzer's input before the text, which is the rest of it.
class InputCuts {
 public:
  InputCuts(FuzzedDataProvider& provider, std::size_t most) {
    const std::size_t count = provider.ConsumeIntegralInRange<std::size_t>(1, most);
    for (std::size_t i = 1; i < count; ++i) {
      shares_.push_back(provider.ConsumeIntegral<std::uint16_t>());
    }
    std::sort(shares_.begin(), shares_.end());
  }

  std::vector<std::string_view> Cut(std::string_view text) const {
    std::vector<std::string_view> inputs;
    std::size_t from = 0;
    for (const std::uint16_t share : shares_) {
      const std::size_t cut = text.size() * share / 65535;
      inputs.push_back(text.substr(from, cut - from));
      from = cut;
    }
    inputs.push_back(text.substr(from));
    return inputs;
  }

 private:
  std::vector<std::uint16_t> shares_;
};

}  // namespace homofon::fuzz
