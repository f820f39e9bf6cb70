// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace homofon {

// The ChaCha stream cipher's key stream, as a generator of 32-bit words (or
// 64-bit values, two words each): without the key, no run of them tells
// anything about the others. The
// block counter takes the whole 64 bits of words 12 and 13 (the original
// layout, not the 32-bit counter of RFC 8439), with a nonce of zero, so one
// key gives 2^64 blocks. kRounds is 20 for ChaCha20, 12 for ChaCha12.
template <int kRounds>
class ChaChaStream {
 public:
  using Key = std::array<std::uint32_t, 8>;

  explicit ChaChaStream(const Key& key) : key_(key) {}
  // The key and the unread words are secrets: they are wiped.
  ~ChaChaStream();
  ChaChaStream(const ChaChaStream&) = default;
  ChaChaStream& operator=(const ChaChaStream&) = default;

  // The key stream's next little-endian word.
  std::uint32_t NextWord() {
    if (next_ == words_.size()) Refill();
    return words_[next_++];
  }
  // The next `count` words into `out`, as `count` calls of NextWord would
  // give them.
  void NextWords(std::uint32_t* out, std::size_t count);
  // The next two words, the first the low half.
  std::uint64_t Next() {
    const std::uint64_t low = NextWord();
    return low | std::uint64_t{NextWord()} << 32;
  }

  // Blocks counter, counter + 1, ... of the key stream under `key`, with
  // `nonce` in words 14 and 15, as 16 little-endian words each, into `out`
  // (kBlocksPerBatch blocks). Exposed for checking against published vectors.
  static constexpr std::size_t kBlocksPerBatch = 4;
  static void Blocks(const Key& key, std::uint64_t counter, std::uint64_t nonce,
                     std::array<std::uint32_t, 16 * kBlocksPerBatch>& out);

 private:
  void Refill();

  Key key_;
  std::uint64_t counter_ = 0;
  std::array<std::uint32_t, 16 * kBlocksPerBatch> words_{};
  std::size_t next_ = words_.size();
};

// The draws' generator. Twelve rounds: the best attacks reach seven, and a
// draw then costs about half of what twenty rounds cost, which on a long
// text is a tenth of the whole encode.
using DrawStream = ChaChaStream<12>;

}  // namespace homofon
