// SPDX-License-Identifier: GPL-3.0-or-later
// The byte streams must write exactly what the whole-text commands write on
// the same text, wherever the pieces they are fed end, and take the same draws.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/cipher/decoder.h"
#include "core/cipher/encoder.h"
#include "core/cipher/stream_decoder.h"
#include "core/cipher/stream_encoder.h"
#include "core/key/key.h"
#include "reference/literal_cipher.h"
#include "tests/support/key_shapes.h"

namespace homofon {

// GoogleTest finds a PrintTo through the namespace of the argument's type, so this one and the
// next stand in homofon and not in the unnamed namespace below. A failed comparison then prints a
// position in words.
void PrintTo(const TextPosition& where, std::ostream* out) {
  *out << "line " << where.line << " column " << where.column << " byte " << where.byte_offset;
}

// std::hex stays set on the stream, so std::dec has to come back before the count: three euro
// signs print as "U+20ac (3)". The cast gives the stream a plain number to print.
void PrintTo(const StreamEncoder::LeftOutCharacter& left, std::ostream* out) {
  *out << "U+" << std::hex << static_cast<std::uint32_t>(left.character) << std::dec << " ("
       << left.count << ")";
}

namespace {

using testing::KeyShape;
using testing::kKeyShapes;
using testing::MakeKey;
using testing::MakeMixedText;
using testing::TestKey;

// Longer than any text here, so the std::min in Cut brings it down to the whole text as one piece.
constexpr std::size_t kWhole = SIZE_MAX;
// A mark for Cut and not a length: pieces of zero bytes would leave its loop without an end, so
// the value is free for this use.
constexpr std::size_t kRandom = 0;
// Piece sizes that put a piece boundary inside every multi-byte character,
// between every CR and LF, and inside lines longer than a piece.
constexpr std::size_t kPieceSizes[] = {1, 2, 3, 7, 4096, kWhole, kRandom};

// The pieces are views into `bytes`, whose owner has to outlive them. Empty input gives no piece
// at all, so FeedAll then goes straight to Finish.
std::vector<std::string_view> Cut(std::string_view bytes, std::size_t size, std::mt19937& random) {
  std::vector<std::string_view> pieces;
  while (!bytes.empty()) {
    std::size_t length = size;
    // About one piece in three has 1 to 4 bytes, so that many boundaries fall inside characters
    // and line ends; the others have 1 to 300. The added 1 keeps the length above zero, without
    // which the loop might not advance.
    if (size == kRandom) length = random() % 3 == 0 ? 1 + random() % 4 : 1 + random() % 300;
    length = std::min(length, bytes.size());
    pieces.push_back(bytes.substr(0, length));
    bytes.remove_prefix(length);
  }
  return pieces;
}

// Feeds `bytes` in pieces and finishes; false at the first refusal.
bool FeedAll(TextStream& stream, std::string_view bytes, std::size_t size, std::mt19937& random) {
  // A refusal returns before Finish is called, so a test that wants to see Finish after a fault
  // calls it itself.
  for (const std::string_view piece : Cut(bytes, size, random)) {
    if (!stream.Feed(piece)) return false;
  }
  // A last line without a line end is complete only here, and a character cut short at the very
  // end, as in "abc\n\xF0", can be told from one still arriving only here.
  return stream.Finish();
}

// Each line gets one LF, the last included, whatever ended it in the source. Comparing with this
// holds the streams to the same rule: CR and CR LF come out as LF, and an unended last line gains
// one.
std::string Joined(const MemoryLineList& lines) {
  std::string bytes;
  for (const Text& line : lines.Lines()) bytes += EncodeUtf8(line) + '\n';
  return bytes;
}

// Needs valid UTF-8, since the decoded text is taken with no look at an error; the tests of faulty
// input pass just the lines before the fault. `draw` is the caller's and moves on, so the caller
// can compare where it stands afterwards.
std::string EncodeWhole(const Key& key, Draw& draw, std::string_view utf8) {
  const MemoryLineList source(DecodeUtf8(utf8).value());
  MemoryLineList target;
  EncodeLines(key.alphabet, key.code_table, draw, source, target);
  return Joined(target);
}

// Takes no draw: a code leads back to one symbol whichever of the symbol's codes was drawn. The
// same need for valid UTF-8 holds as in EncodeWhole.
std::string DecodeWhole(const Key& key, std::string_view utf8) {
  const MemoryLineList source(DecodeUtf8(utf8).value());
  MemoryLineList target;
  DecodeLines(key.alphabet, key.code_table, source, target);
  return Joined(target);
}

// The test key with two symbols beyond ASCII, which take the general path.
Key WideSymbolKey() {
  // The code table stays as it is, so the two new symbols take over the codes of the symbols they
  // replace.
  Key key = TestKey();
  key.alphabet[6] = U"\u00E9";
  key.alphabet[7] = U"\U0001F600";
  return key;
}

// Gives 0x21 to 0x7E, printable ASCII without the space, and no line end, so the result is one
// line. As 7 and 94 share no factor, 94 characters in a row hold each value once: '!' at 0, '(' at
// 1, and at 14, where 98 % 94 is 4, '%'.
std::string Symbols(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>(0x21 + i * 7 % 94));
  return text;
}

TEST(CipherStream, SameBytesAsTheWholeTextWhereverThePiecesEnd) {
  using namespace std::string_literals;
  // The s suffix on the text with NUL bytes keeps what follows the first of them; a plain literal
  // turned into a string would end there. The last text has lines of more than 4096 bytes, so they
  // span pieces of that size too.
  const std::string texts[] = {
      "",
      "\n",
      "\r\n",
      "\r",
      "\r\r\n\n",  // three empty lines: CR, CR LF, LF
      "abc",
      "abc\r\n",
      "a b\r\nc\rd\n\ne\r",
      "za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144 \u00E9t\u00E9\n",
      "\U0001F600x\U0001F600\r\n\u20AC12\u20AC",
      "nul\0inside\n\0"s,
      "one\u2028line\u2029only",  // separators that MemoryLineList does not break at
      Symbols(10'000) + "\r\n" + Symbols(9'001) + "\u00E9" + Symbols(5),
  };
  std::mt19937 random(7);
  // U+00E9 is a symbol of the second key and not of the first, so the same texts have it left out
  // in one round and encoded in the other.
  for (const Key& key : {TestKey(), WideSymbolKey()}) {
    for (const std::string& text : texts) {
      Draw whole_draw = Draw::Repeatable(1);
      const std::string encoded = EncodeWhole(key, whole_draw, text);
      for (const std::size_t size : kPieceSizes) {
        SCOPED_TRACE("text '" + text.substr(0, 40) + "' in pieces of " + std::to_string(size));
        // Starts from the same seed as whole_draw did, for each piece size anew, so the codes
        // chosen have to agree one by one.
        Draw draw = Draw::Repeatable(1);
        StringSink encoder_out;
        StreamEncoder encoder(key.alphabet, key.code_table, draw, encoder_out);
        ASSERT_TRUE(FeedAll(encoder, text, size, random));
        EXPECT_EQ(encoder_out.Bytes(), encoded);
        EXPECT_EQ(encoder.BytesRead(), text.size());
        // The comparison takes draws itself, so it works on a copy and whole_draw keeps its place
        // for the next piece size.
        Draw next_draw = whole_draw;
        // Equal output would not show a draw taken too many after the last symbol. Twenty equal
        // draws show that both sequences stand at the same place.
        for (int i = 0; i < 20; ++i) ASSERT_EQ(draw.Below(3), next_draw.Below(3));

        // The plain text goes through the decoder as well, which brings in groups that match no
        // code and lines that end within a group.
        for (const std::string& source : {encoded, text}) {
          StringSink decoder_out;
          StreamDecoder decoder(key.alphabet, key.code_table, decoder_out);
          ASSERT_TRUE(FeedAll(decoder, source, size, random));
          EXPECT_EQ(decoder_out.Bytes(), DecodeWhole(key, source));
        }
      }
    }
  }
}

TEST(CipherStream, KeysOfEveryShapeAgainstThePlainAlgorithm) {
  // Cutting the pieces draws from this generator too, so the keys and texts of a later shape
  // depend on the shapes before it. Adding or moving a shape, or changing Cut, changes the data of
  // those that follow.
  std::mt19937 random(20261216);
  for (const KeyShape& shape : kKeyShapes) {
    SCOPED_TRACE(shape.name);
    const Key key = MakeKey(shape, random);
    const MemoryLineList plain(MakeMixedText(random, 20'000));
    const std::string plain_bytes = Joined(plain);

    Draw draw = Draw::Repeatable(1);
    Draw reference_draw = Draw::Repeatable(1);
    MemoryLineList reference_encoded;
    // The encoder and its sink are new in each run while the two draws carry on. The comparison
    // therefore also needs the plain algorithm to replace what reference_encoded held, not add to
    // it.
    for (int run = 0; run < 2; ++run) {  // the second run starts mid-sequence
      StringSink out;
      StreamEncoder encoder(key.alphabet, key.code_table, draw, out);
      ASSERT_TRUE(FeedAll(encoder, plain_bytes, kRandom, random));
      reference::LiteralEncodeLines(key.alphabet, key.code_table, reference_draw, plain,
                                    reference_encoded);
      ASSERT_EQ(out.Bytes(), Joined(reference_encoded));
    }
    for (int i = 0; i < 50; ++i) ASSERT_EQ(draw.Below(3), reference_draw.Below(3));

    const MemoryLineList garbled(MakeMixedText(random, 20'000));
    // std::as_const gives both pointers the same type; with one const and one not, the braced list
    // would not compile. reference_encoded holds the second run's lines here.
    for (const MemoryLineList* source : {&std::as_const(reference_encoded), &garbled}) {
      MemoryLineList reference_decoded;
      reference::LiteralDecodeLines(key.alphabet, key.code_table, *source, reference_decoded);
      StringSink out;
      StreamDecoder decoder(key.alphabet, key.code_table, out);
      ASSERT_TRUE(FeedAll(decoder, Joined(*source), kRandom, random));
      ASSERT_EQ(out.Bytes(), Joined(reference_decoded));
    }
  }
}

TEST(CipherStream, InvalidUtf8WritesTheLinesBeforeItAndNothingAfter) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string lines_before;  // the sound lines, which are written
    std::uint64_t line;
    // Counted in characters from 1, not in bytes: in the stray continuation byte case the fault is
    // at column 2, after one character of two bytes, and at byte 7 of the text.
    std::uint64_t column;
  };
  // "\xFF" and "abc" are two literals because a hex escape takes in all the hex digits that follow
  // it, and a, b and c are such digits.
  const Case cases[] = {
      {"at the start",
       "\xFF"
       "abc\ndef",
       "", 1, 1},
      {"overlong, mid-text", "ab\r\ncd\nef\xC0\xAFgh\nij", "ab\r\ncd\n", 3, 3},
      {"surrogate after a lone CR", "ab\r\xED\xA0\x80", "ab\r", 2, 1},
      {"stray continuation byte", "\u0105\u0119\n\u0142\x80z", "\u0105\u0119\n", 2, 2},
      {"above U+10FFFF", "a\n\xF4\x90\x80\x80", "a\n", 2, 1},
      {"cut short at the very end", "abc\ndef\xE2\x82", "abc\n", 2, 4},
      {"a lead byte alone at the very end", "abc\n\xF0", "abc\n", 2, 1},
      {"after a line longer than a piece", Symbols(9'000) + "\nb\xFF", Symbols(9'000) + "\n", 2, 2},
  };
  const Key key = TestKey();
  std::mt19937 random(11);
  for (const Case& c : cases) {
    const Expected<Text> whole = DecodeUtf8(c.bytes);
    // Has to come before the next line, which reads the error and the position within it.
    ASSERT_FALSE(whole.has_value()) << c.name;
    // Line and column come from the table, the byte offset from the whole-text decoder, so the
    // streams have to place the fault at the same byte as it does.
    const TextPosition expected{c.line, c.column, *whole.error().where};
    for (const std::size_t size : kPieceSizes) {
      SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(size));
      Draw draw = Draw::Repeatable(1);
      Draw prefix_draw = Draw::Repeatable(1);
      StringSink encoder_out;
      StreamEncoder encoder(key.alphabet, key.code_table, draw, encoder_out);
      StringSink decoder_out;
      StreamDecoder decoder(key.alphabet, key.code_table, decoder_out);
      for (TextStream* stream : std::initializer_list<TextStream*>{&encoder, &decoder}) {
        EXPECT_FALSE(FeedAll(*stream, c.bytes, size, random));
        EXPECT_EQ(stream->Error().fault, StreamFault::kInvalidUtf8);
        EXPECT_EQ(stream->Error().where, expected);
        // The faulty lines here are held until checked, so none of their bytes went to the sink
        // early.
        EXPECT_EQ(stream->Error().unchecked_bytes, 0u);
        // A refusal is lasting. The comparison of the output below also shows that this piece
        // wrote nothing.
        EXPECT_FALSE(stream->Feed("more\n"));
        EXPECT_FALSE(stream->Finish());
      }
      EXPECT_EQ(encoder_out.Bytes(), EncodeWhole(key, prefix_draw, c.lines_before));
      EXPECT_EQ(decoder_out.Bytes(), DecodeWhole(key, c.lines_before));
    }
  }
}

// Keeps apart what a stream wrote as final and what it wrote before the line's
// end was checked, the way a sink that can take bytes back would.
class RecordingSink final : public ByteSink {
 public:
  // Goes straight to final_, past what waits in unchecked_. If a stream wrote this way before
  // ending an unchecked line, the order in final_ would be wrong and the comparison would fail.
  void Write(std::string_view bytes) override {
    final_ += bytes;
    largest_write_ = std::max(largest_write_, bytes.size());
  }
  void WriteUnchecked(std::string_view bytes) override {
    unchecked_ += bytes;
    unchecked_total_ += bytes.size();
    largest_write_ = std::max(largest_write_, bytes.size());
  }
  // Either way the waiting bytes are cleared, but unchecked_total_ is not lowered, so it still
  // counts those taken back. line_ends_ gets one entry for each line written unchecked.
  void EndUnchecked(bool sound) override {
    if (sound) final_ += unchecked_;
    unchecked_.clear();
    line_ends_.push_back(sound);
  }

  std::string final_;
  std::string unchecked_;
  std::uint64_t unchecked_total_ = 0;
  std::size_t largest_write_ = 0;
  std::vector<bool> line_ends_;
};

TEST(CipherStream, ALineLongerThanTheHoldLimitIsWrittenInBoundedPiecesAndCanBeTakenBack) {
  const Key key = TestKey();
  const std::string long_line = Symbols(1'000'000);
  // The long line is a thousand times the limit, while "ab" and "cd" stay far below it.
  const StreamOptions options{.strict = false, .hold_limit = 1000};
  std::mt19937 random(13);

  {
    SCOPED_TRACE("sound");
    const std::string text = "ab\n" + long_line + "\ncd";
    Draw draw = Draw::Repeatable(1);
    Draw whole_draw = Draw::Repeatable(1);
    RecordingSink sink;
    StreamEncoder encoder(key.alphabet, key.code_table, draw, sink, options);
    ASSERT_TRUE(FeedAll(encoder, text, 4096, random));
    const std::string expected = EncodeWhole(key, whole_draw, text);
    EXPECT_EQ(sink.final_, expected);
    // One entry, for the long line: the short lines on both sides went through Write.
    EXPECT_EQ(sink.line_ends_, std::vector<bool>{true});
    // The long line's output is three million bytes; it never stands whole.
    EXPECT_LT(sink.largest_write_, expected.size() / 8);
  }
  {
    SCOPED_TRACE("faulty at its end");
    const std::string text = "ab\n" + long_line + "\xFF";
    Draw draw = Draw::Repeatable(1);
    Draw whole_draw = Draw::Repeatable(1);
    RecordingSink sink;
    StreamEncoder encoder(key.alphabet, key.code_table, draw, sink, options);
    ASSERT_FALSE(FeedAll(encoder, text, 4096, random));
    EXPECT_EQ(sink.final_, EncodeWhole(key, whole_draw, "ab\n"));
    // The same single entry, now false: the bad byte is found after most of the line has gone out,
    // and final_ keeps just the line before it.
    EXPECT_EQ(sink.line_ends_, std::vector<bool>{false});
    // Without this an encoder that held the whole line would pass the next check with zero on both
    // sides.
    EXPECT_GT(sink.unchecked_total_, 0u);
    EXPECT_EQ(encoder.Error().unchecked_bytes, sink.unchecked_total_);
    EXPECT_EQ(encoder.Error().where, (TextPosition{2, long_line.size() + 1, text.size() - 1}));
  }
}

TEST(CipherStream, EncoderCountsEachCharacterItLeavesOut) {
  using Left = StreamEncoder::LeftOutCharacter;
  struct Case {
    const char* name;
    std::string text;
    std::uint64_t total;
    std::optional<TextPosition> first;
    // Highest count first, and among equal counts the lower code point: U+201D is listed although
    // U+201E, also seen once, comes earlier in the text.
    std::vector<Left> most;  // the three most frequent
  };
  const Case cases[] = {
      {"none", "abc\r\nd", 0, std::nullopt, {}},
      {"spaces and quotes",
       "a b\r\nc\u20AC d\u20AC\u20AC\n\u201E\u201Dx",
       7,
       TextPosition{1, 2, 1},
       {{U'\u20AC', 3}, {U' ', 2}, {U'\u201D', 1}}},
      {"first beyond ASCII",
       "\u017C\n\U0001F34Ea\U0001F34E\U0001F600",
       3,
       TextPosition{1, 1, 0},
       {{U'\U0001F34E', 2}, {U'\u017C', 1}}},
      {"first after multi-byte symbols",
       "\u00E9\u00E9b\n\u00E9 \u00E9",
       1,
       TextPosition{2, 2, 8},
       {{U' ', 1}}},
      // Long enough for the loop that takes eight ASCII bytes at a time, and
      // with what it leaves out at every place in a word.
      {"within words of ASCII",
       "abcdefgh ijklmno pqrstuvwxyzABCDE\tFGHIJKLMNOPQ\r\nRSTUVWXY ZZZZZZZZ",
       4,
       TextPosition{1, 9, 8},
       {{U' ', 3}, {U'\t', 1}}},
  };
  // The cases count on U+00E9 and U+1F600 being symbols: neither is in the expected totals.
  const Key key = WideSymbolKey();
  std::mt19937 random(17);
  for (const Case& c : cases) {
    for (const std::size_t size : kPieceSizes) {
      SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(size));
      Draw draw = Draw::Repeatable(1);
      StringSink out;
      StreamEncoder encoder(key.alphabet, key.code_table, draw, out);
      ASSERT_TRUE(FeedAll(encoder, c.text, size, random));
      EXPECT_EQ(encoder.LeftOut().count, c.total);
      EXPECT_EQ(encoder.LeftOut().first, c.first);
      // With fewer than three distinct characters left out, the list is just shorter, and empty
      // for the first case.
      EXPECT_EQ(encoder.MostLeftOut(3), c.most);
    }
  }
}

// Distinct characters beyond the basic plane are counted each on its own up
// to a bound, the rest together, so that no text makes the count grow without
// end; the total stays exact.
TEST(CipherStream, EncoderCountsLeftOutCharactersApartUpToABound) {
  constexpr std::size_t kApart = StreamEncoder::kCountedApartBeyondBasicPlane;
  std::string text;
  for (char32_t c = 0x10000; c < 0x10000 + kApart + 500; ++c) text += EncodeUtf8(Text(1, c));
  // U+10000 is among those counted apart and comes to 3. U+00E9 is in the basic plane and gets its
  // own count although the bound is reached. The last character lies past the bound and joins the
  // 500 counted together, making 501.
  text += EncodeUtf8(U"𐀀𐀀é" + Text(1, 0x10000 + kApart + 1));
  const Key key = TestKey();
  Draw draw = Draw::Repeatable(1);
  StringSink out;
  StreamEncoder encoder(key.alphabet, key.code_table, draw, out);
  ASSERT_TRUE(encoder.Feed(text));
  encoder.Finish();
  // kApart + 500 from the loop, then two, one and one more.
  EXPECT_EQ(encoder.LeftOut().count, kApart + 504);
  EXPECT_EQ(encoder.LeftOutTogether(), 501u);
  // Asks for all there are; the characters counted together have no entry of their own here.
  const std::vector<StreamEncoder::LeftOutCharacter> all = encoder.MostLeftOut(SIZE_MAX);
  EXPECT_EQ(all.size(), kApart + 1);  // and U+00E9
  EXPECT_EQ(all.front(), (StreamEncoder::LeftOutCharacter{U'\U00010000', 3}));
}

TEST(CipherStream, DecoderCountsGroupsMatchingNoCodeAndLinesEndingMidGroup) {
  // Codes of the test key: '!' is 001, 002, 301; '"' is 004, 005, 304.
  const std::string text =
      "001004\n"      // bytes 0-6
      "001zzz00\r\n"  // 7-16: zzz at column 4, 00 at column 7
      "\u0142\u0142"
      "2\n"  // 17-21: a group of three that is no code
      "5";   // 22: one character short of a group
  const Key key = TestKey();
  std::mt19937 random(19);
  for (const std::size_t size : kPieceSizes) {
    SCOPED_TRACE("pieces of " + std::to_string(size));
    StringSink out;
    StreamDecoder decoder(key.alphabet, key.code_table, out);
    ASSERT_TRUE(FeedAll(decoder, text, size, random));
    EXPECT_EQ(out.Bytes(), "!\"\n!\n\n\n");
    EXPECT_EQ(decoder.UnmatchedGroups().count, 2u);
    EXPECT_EQ(decoder.UnmatchedGroups().first, (TextPosition{2, 4, 10}));
    EXPECT_EQ(decoder.IncompleteGroups().count, 2u);
    EXPECT_EQ(decoder.IncompleteGroups().first, (TextPosition{2, 7, 13}));
  }
}

TEST(CipherStream, StrictRefusesTheFirstCharacterOrGroupItWouldLeaveOut) {
  enum class Direction { kEncode, kDecode };
  struct Case {
    const char* name;
    Direction direction;
    std::string text;
    std::string lines_before;
    StreamFault fault;
    // For a group this is its first character, not the place where the fault shows: "00200" is
    // short at its end, but the position is column 4, where the second group begins.
    TextPosition where;
  };
  const Case cases[] = {
      {"a space", Direction::kEncode, "ab\ncd ef\ngh", "ab\n", StreamFault::kLeftOut, {2, 3, 5}},
      {"a character beyond ASCII",
       Direction::kEncode,
       "ab\r\n\u00E9d\u20AC",
       "ab\r\n",
       StreamFault::kLeftOut,
       {2, 3, 7}},
      {"a group that is no code",
       Direction::kDecode,
       "001\n002zzz\n003",
       "001\n",
       StreamFault::kUnmatchedGroup,
       {2, 4, 7}},
      {"a line ending mid-group",
       Direction::kDecode,
       "001\n00200\n003",
       "001\n",
       StreamFault::kIncompleteGroup,
       {2, 4, 7}},
      {"the last line ending mid-group",
       Direction::kDecode,
       "001\n0\u0142",
       "001\n",
       StreamFault::kIncompleteGroup,
       {2, 1, 4}},
  };
  const Key key = WideSymbolKey();
  const StreamOptions strict{.strict = true};
  std::mt19937 random(23);
  for (const Case& c : cases) {
    for (const std::size_t size : kPieceSizes) {
      SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(size));
      StringSink out;
      Draw draw = Draw::Repeatable(1);
      Draw whole_draw = Draw::Repeatable(1);
      std::string expected;
      if (c.direction == Direction::kEncode) {
        StreamEncoder encoder(key.alphabet, key.code_table, draw, out, strict);
        EXPECT_FALSE(FeedAll(encoder, c.text, size, random));
        EXPECT_EQ(encoder.Error().fault, c.fault);
        EXPECT_EQ(encoder.Error().where, c.where);
        // Read up to the fault, not to the start of the piece that held it.
        EXPECT_EQ(encoder.BytesRead(), c.where.byte_offset);
        // Symbols before the fault on the same line are not expected either: "cd" in the first
        // case leaves no output.
        expected = EncodeWhole(key, whole_draw, c.lines_before);
      } else {
        StreamDecoder decoder(key.alphabet, key.code_table, out, strict);
        EXPECT_FALSE(FeedAll(decoder, c.text, size, random));
        EXPECT_EQ(decoder.Error().fault, c.fault);
        EXPECT_EQ(decoder.Error().where, c.where);
        // An incomplete group shows only at the line's end, yet the count goes back to where the
        // group starts: 7 for "001\n00200\n003", although bytes 7 and 8 were needed to tell.
        EXPECT_EQ(decoder.BytesRead(), c.where.byte_offset);
        expected = DecodeWhole(key, c.lines_before);
      }
      EXPECT_EQ(out.Bytes(), expected);
    }
  }
}

}  // namespace
}  // namespace homofon
