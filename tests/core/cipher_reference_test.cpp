// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder and decoder take shortcuts (indexes, a fast path for the usual
// key); the plain algorithm kept beside the benchmarks takes none. On keys of
// every shape both must write exactly the same lines and take the same draws.
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "core/cipher/decoder.h"
#include "core/cipher/encoder.h"
#include "core/key/key.h"
#include "reference/literal_cipher.h"
#include "tests/support/key_shapes.h"

namespace homofon {
namespace {

using testing::KeyShape;
using testing::kKeyShapes;
using testing::MakeKey;
using testing::MakeMixedText;

TEST(CipherAgainstPlainAlgorithm, SameLinesAndDrawsOnKeysOfEveryShape) {
  std::mt19937 random(20261215);
  for (const KeyShape& shape : kKeyShapes) {
    SCOPED_TRACE(shape.name);
    const Key key = MakeKey(shape, random);
    const MemoryLineList plain(MakeMixedText(random, 20'000));

    Draw draw = Draw::Repeatable(1);
    Draw reference_draw = Draw::Repeatable(1);
    MemoryLineList encoded;
    MemoryLineList reference_encoded;
    for (int run = 0; run < 2; ++run) {  // the second run starts mid-sequence
      EncodeLines(key.alphabet, key.code_table, draw, plain, encoded);
      reference::LiteralEncodeLines(key.alphabet, key.code_table, reference_draw, plain,
                                    reference_encoded);
      ASSERT_EQ(encoded.Lines(), reference_encoded.Lines());
    }
    for (int i = 0; i < 50; ++i) ASSERT_EQ(draw.Below(3), reference_draw.Below(3));

    MemoryLineList decoded;
    MemoryLineList reference_decoded;
    const MemoryLineList garbled(MakeMixedText(random, 20'000));
    for (const MemoryLineList* source : {&std::as_const(encoded), &garbled}) {
      DecodeLines(key.alphabet, key.code_table, *source, decoded);
      reference::LiteralDecodeLines(key.alphabet, key.code_table, *source, reference_decoded);
      ASSERT_EQ(decoded.Lines(), reference_decoded.Lines());
    }
  }
}

}  // namespace
}  // namespace homofon
