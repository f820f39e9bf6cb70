// SPDX-License-Identifier: GPL-3.0-or-later
// What a repeatable generator makes of a fixed text, as digests taken before
// the encoder's loops and the draws' refill were rewritten for speed: a faster
// encoder must give these very bytes, on every system, for the same draws.
// The differential tests compare the loops with the plain algorithm; these
// pin the draws themselves, which a change to the refill could move for both.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cipher/encoder.h"
#include "core/cipher/stream_encoder.h"
#include "core/key/key.h"
#include "core/key/sha256.h"
#include "tests/support/key_shapes.h"

namespace homofon {
namespace {

// A key of the default key's shape, written out here so that a new default
// key leaves the digests alone: Polish letters among the symbols, and codes
// that are 282 distinct three-digit numbers in no order.
Key PolishShapedKey() {
  const Text symbols = DecodeUtf8(
                           " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                           "\u0105\u0107\u0119\u0142\u0144\u00F3\u015B\u017A\u017C"
                           "\u0104\u0106\u0118\u0141\u0143\u00D3\u015A\u0179\u017B"
                           ".,;:!?-()\"'/@")
                           .value();
  Key key;
  for (int row = 1; row <= kSymbolRows; ++row) {
    key.alphabet[row] = Text(1, symbols[static_cast<std::size_t>(row - 1)]);
    for (int column = 1; column <= kCodeColumns; ++column) {
      // 353 is prime to 1000, so the 282 numbers differ.
      const int number = (3 * (row - 1) + column - 1) * 353 % 1000;
      std::string code = std::to_string(number);
      code.insert(0, 3 - code.size(), '0');
      key.code_table[row][column] = DecodeUtf8(code).value();
    }
  }
  return key;
}

// About 300 KB of text that walks every path of the encoder: Polish prose,
// characters left out (within and beyond the basic plane), every kind of line
// break, empty lines and a line far longer than any buffer of the loops.
std::string FixedText() {
  static const char* const kPieces[] = {
      "Zaż\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144. ",
      "W Szczebrzeszynie chrz\u0105szcz brzmi w trzcinie, ",
      "the quick brown fox (jumps) over 13 lazy dogs; ",
      "\u00E9t\u00E9 \u00FCber # $ % & * + < = > [ \\ ] ^ _ ` { | } ~ ",
      "\t\u00A0\u201E\u201D\u2013\u2014 ",
      "\U0001F600\U0001F680 ",
      "\u20AC\u4E2D ",
      "\r\n",
      "\n",
      "\r",
      "\u2028",
      "\u2029",
      "\n\n",
      "@/'\"-?!:;,.",
  };
  std::uint64_t state = 0x51A7E;
  std::string text;
  while (text.size() < 300'000) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::uint32_t pick = static_cast<std::uint32_t>(state >> 33);
    text += kPieces[pick % std::size(kPieces)];
    if (pick % 5000 == 0) text += std::string(70'000, 'x') + "\u0105";
  }
  return text;
}

std::string EncodeLinesBytes(const Key& key, Draw& draw, const std::string& utf8) {
  const MemoryLineList source(DecodeUtf8(utf8).value());
  MemoryLineList target;
  EncodeLines(key.alphabet, key.code_table, draw, source, target);
  std::string bytes;
  for (const Text& line : target.Lines()) bytes += EncodeUtf8(line) + '\n';
  return bytes;
}

std::string StreamBytes(const Key& key, Draw& draw, const std::string& utf8) {
  StringSink sink;
  StreamEncoder encoder(key.alphabet, key.code_table, draw, sink);
  // Pieces of an odd size, so that some end inside a character.
  for (std::size_t at = 0; at < utf8.size(); at += 65'521) {
    EXPECT_TRUE(encoder.Feed(std::string_view(utf8).substr(at, 65'521)));
  }
  EXPECT_TRUE(encoder.Finish());
  return sink.Bytes();
}

TEST(EncodeSignature, TheDrawsOfASeedAreTheOnesTheyWere) {
  struct Case {
    std::uint64_t seed;
    int draws;
    const char* digest;
  };
  const Case cases[] = {
      {1, 41, "81ef6f4441c54cee02638ec730a870155225d18691e1e4620bda482dcb13b5b9"},
      {1, 1'000'000, "df57b522e12edef2cdd4bbeabf6825c5b2f1c4bddf67862bfc54c147ddf70be1"},
      {0x0123456789ABCDEF, 100'003,
       "47c8d487dc32ee038096e3c1b4dd251de02f1e5f69f0ac4eb16722b5ef7a1c16"},
  };
  for (const Case& c : cases) {
    Draw draw = Draw::Repeatable(c.seed);
    std::string digits;
    for (int i = 0; i < c.draws; ++i) digits += static_cast<char>('0' + draw.Below(3));
    EXPECT_EQ(Sha256Hex(digits), c.digest) << "seed " << c.seed << ", " << c.draws << " draws";
  }
}

TEST(EncodeSignature, AFixedTextEncodesToTheBytesItDid) {
  struct Case {
    const char* name;
    Key key;
    const char* digest;
  };
  const std::string text = FixedText();
  std::mt19937 random(34);
  const Case cases[] = {
      {"a key of the default key's shape", PolishShapedKey(),
       "c18259292fa2b8dbff95014f90820cb838f8c81794e4292440ff09a67262c71a"},
      {"the test key", testing::TestKey(),
       "c3d63843de6033461ab047f811f9baab717837754406b2ee2b130da808ef5af2"},
      {"a key of every shape at once", testing::MakeKey(testing::kKeyShapes[6], random),
       "4196b5464adf51e5d532ae0f6aa50c1d702973d115edee7f17bbb129097c5e8f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two texts in a row, as two inputs of one command: the second starts
    // where the draws of the first left off. Each in a statement of its own,
    // since the operands of + may be evaluated in either order.
    Draw lines_draw = Draw::Repeatable(34);
    std::string lines = EncodeLinesBytes(c.key, lines_draw, text);
    lines += EncodeLinesBytes(c.key, lines_draw, text.substr(0, 999));
    Draw stream_draw = Draw::Repeatable(34);
    std::string stream = StreamBytes(c.key, stream_draw, text);
    stream += StreamBytes(c.key, stream_draw, text.substr(0, 999));
    EXPECT_EQ(Sha256Hex(lines), c.digest);
    EXPECT_EQ(Sha256Hex(stream), c.digest);
  }
}

}  // namespace
}  // namespace homofon
