// The encoder and decoder take shortcuts (indexes, a fast path for the usual
// key); the plain algorithm kept beside the benchmarks takes none. On keys of
// every shape both must write exactly the same lines and take the same draws.
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "bench/literal_cipher.h"
#include "core/decoder.h"
#include "core/encoder.h"
#include "core/key.h"
#include "tests/support/test_key.h"

namespace homofon {
namespace {

struct KeyShape {
  const char* name;
  int duplicate_symbols;  // rows that repeat another row's symbol
  int long_entries;       // alphabet entries of two characters, or empty
  bool odd_code_lengths;  // codes of 0 to 5 characters instead of 3
  bool repeated_codes;    // codes shared between cells
};

Key MakeKey(const KeyShape& shape, std::mt19937& random) {
  Key key;
  testing::FillTestKey(key.alphabet, key.code_table);
  auto row = [&random] { return static_cast<int>(random() % kSymbolRows) + 1; };
  for (int i = 0; i < shape.duplicate_symbols; ++i) {
    const Text symbol = key.alphabet[row()];
    key.alphabet[row()] = symbol;
  }
  for (int i = 0; i < shape.long_entries; ++i) {
    key.alphabet[row()] = i % 2 == 0 ? Text(U"ab") : Text();
  }
  for (int r = 1; r <= kSymbolRows; ++r) {
    for (int c = 1; c <= kCodeColumns; ++c) {
      Text& code = key.code_table[r][c];
      if (shape.odd_code_lengths) code.resize(random() % 6, U'7');
      if (shape.repeated_codes && random() % 4 == 0) {
        const Text other = key.code_table[row()][1];
        code = other;
      }
    }
  }
  key.alphabet[5] = Text(1, U'\U0001F600');  // a symbol outside the basic plane
  return key;
}

Text MakeText(std::mt19937& random, std::size_t size) {
  static constexpr char32_t kOthers[] = {U' ', U'\u00E9', U'\u0105', U'\U0001F600', U'\r', U'\n'};
  Text text;
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(random() % 5 == 0 ? kOthers[random() % std::size(kOthers)]
                                     : static_cast<char32_t>(0x21 + random() % 94));
  }
  return text;
}

TEST(CipherAgainstPlainAlgorithm, SameLinesAndDrawsOnKeysOfEveryShape) {
  const KeyShape shapes[] = {
      {"usual", 0, 0, false, false},
      {"symbols in two rows", 6, 0, false, false},
      {"long and empty entries", 0, 6, false, false},
      {"codes of other lengths", 0, 0, true, false},
      {"repeated codes", 0, 0, false, true},
      {"everything at once", 4, 4, true, true},
  };
  std::mt19937 random(20261215);
  for (const KeyShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const Key key = MakeKey(shape, random);
    const MemoryLineList plain(MakeText(random, 20'000));

    Draw draw;
    Draw reference_draw;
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
    const MemoryLineList garbled(MakeText(random, 20'000));
    for (const MemoryLineList* source : {&std::as_const(encoded), &garbled}) {
      DecodeLines(key.alphabet, key.code_table, *source, decoded);
      reference::LiteralDecodeLines(key.alphabet, key.code_table, *source, reference_decoded);
      ASSERT_EQ(decoded.Lines(), reference_decoded.Lines());
    }
  }
}

}  // namespace
}  // namespace homofon
