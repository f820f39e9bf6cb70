// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/text.h"

#include <gtest/gtest.h>

namespace homofon {
namespace {

// Checks the conversions between Text and UTF-8 or UTF-16 in both directions. The UTF-8 decoder is
// strict: a table of valid and malformed inputs fixes what it accepts, and each failure must give
// the input error kind and the offset where the valid prefix ends. The UTF-16 decoder returns Text
// directly and puts U+FFFD for an unpaired surrogate. Round trips cover the encoders, with
// separate checks on encoded bytes or length.
struct Utf8Case {
  const char* name;
  std::string bytes;
  bool ok;
  // Where the bad sequence starts, not the byte that breaks it: E2 28 A1 gives 0 though 28 stands
  // at 1, and "abc" E2 82 gives 3. Not compared when decoding succeeds.
  std::size_t error_offset;
  Text text;  // what decoded, up to the error
};

TEST(Utf8Decode, AcceptsValidAndReportsFirstInvalidByteOffset) {
  const Utf8Case cases[] = {
      {"empty", "", true, 0, U""},
      {"ascii", "Ala ma kota", true, 0, U"Ala ma kota"},
      {"two-byte", "\xC5\xBC\xC3\xB3\xC5\x82w", true, 0, U"\u017C\u00F3\u0142w"},
      {"three-byte", "\xE2\x82\xAC", true, 0, U"\u20AC"},
      {"four-byte", "\xF0\x9F\x98\x80", true, 0, U"\U0001F600"},
      {"largest", "\xF4\x8F\xBF\xBF", true, 0, U"\U0010FFFF"},
      {"nul kept", std::string("a\0b", 3), true, 0, Text(U"a\0b", 3)},
      {"lone continuation", "ab\x80", false, 2, U"ab"},
      {"overlong two-byte", "x\xC0\x80", false, 1, U"x"},
      {"overlong three-byte", "\xE0\x80\x80", false, 0, U""},
      {"overlong four-byte", "\xF0\x80\x80\x80", false, 0, U""},
      {"surrogate", "ok\xED\xA0\x80", false, 2, U"ok"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, 0, U""},
      {"truncated at end", "abc\xE2\x82", false, 3, U"abc"},
      {"bad continuation", "\xE2\x28\xA1", false, 0, U""},
      {"invalid lead F5", "\xF5\x80\x80\x80", false, 0, U""},
      {"latin-1 byte", "caf\xE9", false, 3, U"caf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Expected<Text> result = DecodeUtf8(c.bytes);
    EXPECT_EQ(result.has_value(), c.ok);
    if (result) {
      EXPECT_EQ(*result, c.text);
    } else {
      EXPECT_EQ(result.error().kind, ErrorKind::kInput);
      ASSERT_EQ(result.error().where, c.error_offset);
      // What comes before the invalid sequence is valid, and is the text.
      EXPECT_EQ(DecodeUtf8(c.bytes.substr(0, c.error_offset)).value(), c.text);
    }
  }
}

TEST(Utf8Encode, RoundTripsEveryKindOfCodePoint) {
  // The NUL is appended by count because a Text built from a bare literal ends at the first NUL.
  const Text text = Text(U"A\u00A0\u0105\u4E2D\U0001F600\U0010FFFF") + Text(1, U'\0');
  const Expected<Text> back = DecodeUtf8(EncodeUtf8(text));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, text);
  // A round trip alone would pass if both directions shared a mistake, so this pins actual bytes.
  EXPECT_EQ(EncodeUtf8(U"\u00A0"), "\xC2\xA0");
}

// An unpaired high surrogate uses up only itself: in D800 D800 DC00 the first becomes U+FFFD and
// the second still pairs with DC00, giving U+10000.
TEST(Utf16, UnpairedSurrogatesDecodeToReplacementCharacter) {
  struct Case {
    std::u16string units;
    Text text;
  } const cases[] = {
      {u"abc", U"abc"},
      {std::u16string{0xD83D, 0xDE00}, U"\U0001F600"},
      {std::u16string{0xD83D}, U"\uFFFD"},
      {std::u16string{0xDE00, u'x'}, U"\uFFFDx"},
      {std::u16string{0xD83D, u'x', 0xDE00}, U"\uFFFDx\uFFFD"},
      {std::u16string{0xD800, 0xD800, 0xDC00}, U"\uFFFD\U00010000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeUtf16(c.units), c.text);
  }
}

TEST(Utf16, RoundTripsOutsideTheBasicPlane) {
  const Text text = U"Zażółć \U0001D11E gęślą";
  EXPECT_EQ(DecodeUtf16(EncodeUtf16(text)), text);
  EXPECT_EQ(EncodeUtf16(U"\U0001F600").size(), 2u);
}

}  // namespace
}  // namespace homofon
