// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/chacha.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "core/platform/random_bytes.h"

namespace homofon {

namespace {

// The four blocks of a batch are computed side by side, one lane each, so
// that the compiler keeps every word of the four in one vector register.
using Lanes = std::uint32_t __attribute__((vector_size(16)));
constexpr std::size_t kLanes = 4;

// n must stay within 1 to 31, since shifting a 32-bit lane by 32 is undefined.
inline Lanes RotateLeft(Lanes x, int n) { return (x << n) | (x >> (32 - n)); }

inline void QuarterRound(Lanes& a, Lanes& b, Lanes& c, Lanes& d) {
  a += b;
  d = RotateLeft(d ^ a, 16);
  c += d;
  b = RotateLeft(b ^ c, 12);
  a += b;
  d = RotateLeft(d ^ a, 8);
  c += d;
  b = RotateLeft(b ^ c, 7);
}

template <class T, std::size_t N>
void Erase(std::array<T, N>& secret) {
  platform::EraseBytes(std::span(reinterpret_cast<std::uint8_t*>(secret.data()), sizeof secret));
}

}  // namespace

template <int kRounds>
ChaChaStream<kRounds>::~ChaChaStream() {
  Erase(key_);
  Erase(words_);
}

template <int kRounds>
void ChaChaStream<kRounds>::Blocks(const Key& key, std::uint64_t counter, std::uint64_t nonce,
                                   std::array<std::uint32_t, 16 * kBlocksPerBatch>& out) {
  // "expand 32-byte k"
  constexpr std::uint32_t kConstants[4] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};
  Lanes input[16];
  for (int i = 0; i < 4; ++i) input[i] = Lanes{} + kConstants[i];
  for (int i = 0; i < 8; ++i) input[4 + i] = Lanes{} + key[i];
  // The sum is taken in 64 bits before it is split, so a carry reaches word 13: from counter
  // 0xFFFFFFFF, lane 0 gets (0xFFFFFFFF, 0) and lane 1 gets (0, 1).
  for (std::uint32_t lane = 0; lane < 4; ++lane) {
    const std::uint64_t block = counter + lane;
    input[12][lane] = static_cast<std::uint32_t>(block);
    input[13][lane] = static_cast<std::uint32_t>(block >> 32);
  }
  input[14] = Lanes{} + static_cast<std::uint32_t>(nonce);
  input[15] = Lanes{} + static_cast<std::uint32_t>(nonce >> 32);

  Lanes x[16];
  // The starting state is kept for the final addition; the rounds alone can be run backwards and
  // would give the key away.
  std::memcpy(x, input, sizeof x);
  static_assert(kBlocksPerBatch == kLanes && kRounds % 2 == 0);
  // Each pass is two rounds, first down the columns, then along the diagonals, so twelve rounds
  // take six passes.
  for (int round = 0; round < kRounds / 2; ++round) {
    QuarterRound(x[0], x[4], x[8], x[12]);
    QuarterRound(x[1], x[5], x[9], x[13]);
    QuarterRound(x[2], x[6], x[10], x[14]);
    QuarterRound(x[3], x[7], x[11], x[15]);
    QuarterRound(x[0], x[5], x[10], x[15]);
    QuarterRound(x[1], x[6], x[11], x[12]);
    QuarterRound(x[2], x[7], x[8], x[13]);
    QuarterRound(x[3], x[4], x[9], x[14]);
  }
  for (int word = 0; word < 16; ++word) {
    const Lanes sum = x[word] + input[word];
    // Turns the lanes back into consecutive blocks: word 5 of lane 2 lands at out[37].
    for (std::size_t lane = 0; lane < kBlocksPerBatch; ++lane) out[lane * 16 + word] = sum[lane];
  }
}

template <int kRounds>
void ChaChaStream<kRounds>::NextWords(std::uint32_t* out, std::size_t count) {
  while (count > 0) {
    if (next_ == words_.size()) Refill();
    // A request may straddle batches: with next_ at 60 and count 10, four words are copied, then a
    // refill supplies the other six.
    const std::size_t taken = std::min(count, words_.size() - next_);
    std::memcpy(out, words_.data() + next_, taken * sizeof(std::uint32_t));
    out += taken;
    next_ += taken;
    count -= taken;
  }
}

template <int kRounds>
void ChaChaStream<kRounds>::Refill() {
  Blocks(key_, counter_, 0, words_);
  // Moving on by the whole batch keeps blocks from repeating until the 64-bit counter wraps.
  counter_ += kBlocksPerBatch;
  next_ = 0;
}

// The bodies stand here rather than in the header, so another round count needs its own line to
// link.
template class ChaChaStream<8>;
template class ChaChaStream<12>;
template class ChaChaStream<20>;

}  // namespace homofon
