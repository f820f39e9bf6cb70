// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/chacha.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace homofon {
namespace {

using Batch = std::array<std::uint32_t, 16 * ChaChaStream<20>::kBlocksPerBatch>;

std::string Hex(const Batch& words, std::size_t block) {
  std::string hex;
  for (std::size_t word = 0; word < 16; ++word) {
    const std::uint32_t value = words[block * 16 + word];
    for (int byte = 0; byte < 4; ++byte) {
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02x", (value >> (8 * byte)) & 0xFF);
      hex += pair;
    }
  }
  return hex;
}

ChaChaStream<20>::Key CountingKey() {
  // Key bytes 00 01 02 ... 1f, as little-endian words.
  ChaChaStream<20>::Key key;
  for (std::uint32_t i = 0; i < 8; ++i) {
    key[i] = (4 * i) | (4 * i + 1) << 8 | (4 * i + 2) << 16 | (4 * i + 3) << 24;
  }
  return key;
}

// The block function's test vector of RFC 8439, section 2.3.2 (counter 1,
// nonce 00:00:00:09:00:00:00:4a:00:00:00:00). In the 64-bit counter layout
// the nonce's first word is the counter's high word.
TEST(ChaCha, BlockMatchesThePublishedVector) {
  Batch words{};
  ChaChaStream<20>::Blocks(CountingKey(), std::uint64_t{0x09000000} << 32 | 1, 0x4a000000, words);
  EXPECT_EQ(Hex(words, 0),
            "10f1e7e4d13b5915500fdd1fa32071c4c7d1f4c733c068030422aa9ac3d46c4e"
            "d2826446079faa0914c2d705d98b02a2b5129cd1de164eb9cbd083e8a2503c4e");
  // The other lanes of the batch are the blocks that follow.
  Batch next{};
  ChaChaStream<20>::Blocks(CountingKey(), std::uint64_t{0x09000000} << 32 | 2, 0x4a000000, next);
  EXPECT_EQ(Hex(words, 1), Hex(next, 0));
  EXPECT_EQ(Hex(words, 3), Hex(next, 2));
}

// The block function of eight and twelve rounds, against the published
// vectors of the reduced-round variants (zero key, zero nonce, block 0).
TEST(ChaCha, ReducedRoundBlocksMatchThePublishedVectors) {
  Batch eight{};
  ChaChaStream<8>::Blocks(ChaChaStream<8>::Key{}, 0, 0, eight);
  EXPECT_EQ(Hex(eight, 0),
            "3e00ef2f895f40d67f5bb8e81f09a5a12c840ec3ce9a7f3b181be188ef711a1e"
            "984ce172b9216f419f445367456d5619314a42a3da86b001387bfdb80e0cfe42");
  Batch twelve{};
  ChaChaStream<12>::Blocks(ChaChaStream<12>::Key{}, 0, 0, twelve);
  EXPECT_EQ(Hex(twelve, 0),
            "9bf49a6a0755f953811fce125f2683d50429c3bb49e074147e0089a52eae155f"
            "0564f879d27ae3c02ce82834acfa8c793a629f2ca0de6919610be82f411326be");
}

// The stream's values are the key stream in order, block after block,
// across batches (the zero key stream of the original layout's test vector:
// its first block begins 76 b8 e0 ad a0 f1 3d 90).
TEST(ChaCha, StreamGivesTheKeyStreamInOrder) {
  ChaChaStream<20> stream(ChaChaStream<20>::Key{});
  EXPECT_EQ(stream.Next(), 0x903df1a0ade0b876u);
  Batch later{};
  ChaChaStream<20>::Blocks(ChaChaStream<20>::Key{}, 4, 0, later);
  for (int i = 1; i < 32; ++i) stream.Next();
  EXPECT_EQ(stream.Next(), std::uint64_t{later[0]} | std::uint64_t{later[1]} << 32);
}

}  // namespace
}  // namespace homofon
