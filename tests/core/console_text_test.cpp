// SPDX-License-Identifier: GPL-3.0-or-later
// The text that homofon-cli hands a Windows console: UTF-8 arriving in pieces
// of any size must come out as the same UTF-16 as if it had come whole.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/text/console_text.h"

namespace homofon {
namespace {

// Cuts a byte string into slices, passes them in order to one ConsoleText and joins what Convert
// returns with what Finish adds. One test runs a table of well-formed and broken texts through
// this helper at every slice length; the other calls Convert and Finish directly, to pin down
// which call yields which unit and that the object can be used again after Finish.
std::u16string ConvertInPieces(std::string_view bytes, std::size_t piece) {
  ConsoleText text;
  std::u16string units;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    units += text.Convert(bytes.substr(at, piece));
  }
  return units + text.Finish();
}

TEST(ConsoleTextTest, PiecesOfEverySizeGiveTheWholeTextsCharacters) {
  const struct {
    const char* label;
    std::string_view bytes;
    std::u16string expected;
  } cases[] = {
      {"ASCII with line feeds", "ab\nc\n", u"ab\nc\n"},
      {"Polish letters and a dash", "Żółw — klucz\n", u"\u017B\u00F3\u0142w \u2014 klucz\n"},
      {"beyond the basic plane, as a surrogate pair", "a\xF0\x9F\x98\x80z", u"a\U0001F600z"},
      {"a stray continuation byte", "a\x80z", u"a\uFFFDz"},
      {"a lead byte that nothing continues", "a\xC5z", u"a\uFFFDz"},
      {"a byte that never begins a character", "\xFF\xC0\xC1", u"\uFFFD\uFFFD\uFFFD"},
      {"an encoded surrogate", "\xED\xA0\x80!", u"\uFFFD\uFFFD\uFFFD!"},
      {"a character cut off at the end", "ok\xE2\x80", u"ok\uFFFD"},
  };
  for (const auto& c : cases) {
    // Starts at 1, since a piece of 0 bytes would never advance the helper's loop.
    for (std::size_t piece = 1; piece <= c.bytes.size(); ++piece) {
      EXPECT_EQ(ConvertInPieces(c.bytes, piece), c.expected) << c.label << ", pieces of " << piece;
    }
  }
}

TEST(ConsoleTextTest, HoldsBackOnlyAnUnfinishedCharacter) {
  ConsoleText text;
  // C5 opens a two-byte character, so only the x comes out. BB then completes it: 5 * 64 + 0x3B =
  // 0x17B.
  EXPECT_EQ(text.Convert("x\xC5"), u"x");
  EXPECT_EQ(text.Convert("\xBB"), u"\u017B");
  EXPECT_EQ(text.Finish(), u"");
  EXPECT_EQ(text.Convert("\xE2\x80"), u"");
  // The two bytes of an unfinished three-byte character give one replacement character between
  // them.
  EXPECT_EQ(text.Finish(), u"\uFFFD");
  EXPECT_EQ(text.Convert("a"), u"a") << "nothing is left over from before Finish";
}

}  // namespace
}  // namespace homofon
