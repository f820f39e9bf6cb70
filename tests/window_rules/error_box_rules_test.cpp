// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_rules/error_box_rules.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "tests/support/test_key.h"

namespace homofon {
namespace {

using testing::T;

// Lower case for ASCII only, so the rule can be checked apart from any
// platform's case mapping.
Text AsciiLower(TextView text) {
  Text lowered(text);
  for (char32_t& c : lowered) {
    if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
  }
  return lowered;
}

TEST(ApplicationTitleRuleTest, CutAtFirstDotAndAllButTheFirstLowered) {
  const struct {
    const char* file_name;
    const char* title;
  } cases[] = {
      {"homofon", "homofon"},         // the first is never raised
      {"HOMOFON.EXE", "Homofon"},     // only the first keeps its case
      {"HomoFon.tar.gz", "Homofon"},  // cut at the first dot, not the last
      {".hidden", ""},                // nothing before the dot
      {"", ""},
      {"A", "A"},
      {"\xC5\xBB"
       "ABC",
       "\xC5\xBB"
       "abc"},  // a first character beyond ASCII stays whole
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplicationTitle(T(c.file_name), AsciiLower), T(c.title)) << c.file_name;
  }
}

TEST(ErrorBoxTextRuleTest, DotOnlyAfterACharacterAboveDot) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"Out of memory", "Out of memory."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"dash-", "dash-"},
      {"path/", "path/."},
      {"trailing ", "trailing "},
      {"42", "42."},
      {"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87", "za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87."},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(T(c.message)), T(c.shown)) << c.message;
}

TEST(FailureMessageTest, OutOfMemoryInWordsOthersTheirOwnText) {
  EXPECT_EQ(FailureMessage(std::make_exception_ptr(std::bad_alloc())), U"Out of memory");
  EXPECT_EQ(FailureMessage(std::make_exception_ptr(std::bad_array_new_length())), U"Out of memory");
  EXPECT_EQ(FailureMessage(std::make_exception_ptr(std::runtime_error("disk on fire"))),
            U"disk on fire");
  EXPECT_EQ(FailureMessage(std::make_exception_ptr(std::runtime_error("\xC5\xBC\xFF!"))),
            U"\u017C\uFFFD!");
  EXPECT_EQ(FailureMessage(std::make_exception_ptr(42)), U"");
  EXPECT_EQ(FailureMessage(nullptr), U"");
}

}  // namespace
}  // namespace homofon
