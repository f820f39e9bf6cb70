// SPDX-License-Identifier: GPL-3.0-or-later
// The attack's report as JSON and the key it holds, read back by --start
// and --fix-from: what is written is valid JSON that reads back the same,
// and a key file that is neither a report nor a table is refused with its
// line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attack/input/cipher.h"
#include "attack/search.h"
#include "cli/attack_key.h"
#include "cli/json.h"

namespace homofon::cli {
namespace {

TEST(JsonTest, StringsAreEscapedAsTheRfcAsksAndReadBack) {
  struct Case {
    std::string text;
    std::string written;
    std::string read;  // what reading it back gives
  };
  const std::vector<Case> cases = {
      {"plain", "\"plain\"", "plain"},
      {"a\"b\\c", "\"a\\\"b\\\\c\"", "a\"b\\c"},
      {"\n\r\t\b\f", "\"\\n\\r\\t\\b\\f\"", "\n\r\t\b\f"},
      {std::string("\x01\x1f\x00", 3), "\"\\u0001\\u001f\\u0000\"", std::string("\x01\x1f\x00", 3)},
      {"Żółw \u2028", "\"Żółw \u2028\"", "Żółw \u2028"},
      // Bytes that are no UTF-8 (a file name on Linux may hold them) become
      // U+FFFD, so that the report stays valid JSON.
      {"a\xff"
       "b\xc3",
       "\"a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\"",
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"},
      {"\xed\xa0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(JsonString(c.text), c.written);
    const Expected<JsonValue> read = ParseJson(c.written);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->string, c.read);
    // In pieces of one byte, as a reading streams through the report.
    StringSink sink;
    JsonStringSink pieces(sink);
    for (const char byte : c.text) pieces.Write(std::string_view(&byte, 1));
    pieces.Finish();
    EXPECT_EQ("\"" + sink.Bytes() + "\"", c.written);
  }
  const Expected<JsonValue> escaped = ParseJson("\"\\u00e9\\ud83d\\ude00\\/\"");
  ASSERT_TRUE(escaped);
  EXPECT_EQ(escaped->string, "\u00e9\U0001F600/");
}

TEST(JsonTest, WhatIsNoJsonIsRefusedWithItsPlace) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string deep = std::string(70, '[') + std::string(70, ']');
  const std::vector<Case> cases = {
      {"", "line 1, column 1: it ends where a value should be"},
      {"{\"a\":1,}", "a member without a name in quotes"},
      {"[1 2]", "an array item not followed by ',' or ']'"},
      {"{\"a\":1,\"a\":2}", "the name \"a\" twice"},
      {"\"a\nb\"", "a control character inside a string"},
      {"\"\\x\"", "an unknown escape"},
      {"\"\\ud800\"", "a high surrogate alone"},
      {"\"\\udc00\"", "a low surrogate without a high one"},
      {"\"\xff\"", "not valid UTF-8"},
      {"01", "something after the value"},
      {"-", "a number without digits"},
      {"1e999", "a number out of range"},
      {"{\"a\":1}\n{}", "line 2, column 1: something after the value"},
      {deep, "nested too deep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    const Expected<JsonValue> read = ParseJson(c.text);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ErrorKind::kInput);
    EXPECT_NE(read.error().message.find(c.message), std::string::npos) << read.error().message;
  }
  // A file of JSON lines gives its first.
  EXPECT_TRUE(ParseJson("{\"a\":1}\n{}", true));
}

TEST(KeyFileTest, TheTableAndTheReportGiveTheKeyBack) {
  attack::Cipher cipher;
  cipher.symbols = {"12", "a b", ":", "#", "\"", "7"};
  cipher.counts = {5, 1, 3, 2, 4, 9};
  const std::vector<int> reading = {0, 1, 0, attack::kNull, 2, 0};
  const std::vector<std::string> names = {"E", "space", "Q"};
  const std::string table = KeyTable(cipher, reading, names);
  EXPECT_EQ(table, "E: 7 12 \":\"\nspace: \"a b\"\nQ: \"\\\"\"\nnull: \"#\"\n");
  const Expected<std::vector<KeyEntry>> from_table = ParseKey(table, "key");
  ASSERT_TRUE(from_table) << from_table.error().message;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const KeyEntry& entry : *from_table) entries.emplace_back(entry.symbol, entry.plain);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"7", "E"}, {"12", "E"}, {":", "E"}, {"a b", "space"}, {"\"", "Q"}, {"#", "null"}};
  EXPECT_EQ(entries, expected);
  const Expected<std::vector<KeyEntry>> from_report = ParseKey(
      "\xEF\xBB\xBF  {\"key\":{\"symbols\":{\"12\":{\"letter\":\"E\",\"count\":5},"
      "\"#\":{\"letter\":\"null\"}}}}\n{\"second\":1}\n",
      "report");
  ASSERT_TRUE(from_report) << from_report.error().message;
  ASSERT_EQ(from_report->size(), 2u);
  EXPECT_EQ((*from_report)[1].symbol, "#");
  EXPECT_EQ((*from_report)[1].plain, "null");
  // A name that begins as a byte-order mark does is quoted, so that the
  // mark an editor may put before the table is all that reading passes over.
  attack::Cipher one;
  one.symbols = {"1"};
  one.counts = {1};
  const std::string marked = KeyTable(one, {0}, {"\xEF\xBB\xBF" "E"});
  const Expected<std::vector<KeyEntry>> from_marked = ParseKey(marked, "key");
  ASSERT_TRUE(from_marked) << from_marked.error().message;
  ASSERT_EQ(from_marked->size(), 1u);
  EXPECT_EQ(from_marked->front().plain, "\xEF\xBB\xBF" "E");
}

TEST(KeyFileTest, AFileThatHoldsNoKeyIsRefusedWithItsLine) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"E: 1 2\nF 3\n", "key, line 2: no ':' after the letter"},
      {"# a key\n\n\"E: 1\n", "key, line 3: a quote that does not end"},
      {"E: 1 \"2\n", "key, line 1: a quote that does not end"},
      {"E: 1 \"\"\n", "key, line 1: an empty symbol"},
      {"E: 1\xff\n", "key: not valid UTF-8"},
      {"{\"verdict\":{}}", "key: a report without a key"},
      {"{\"inputs\":[\"x\"],\"error\":\"cannot read x\",\"status\":2}",
       "a report of a file the attack could not read has none"},
      {"{\"key\":{\"symbols\":{\"1\":{\"count\":2}}}}", "the key's symbol \"1\" has no \"letter\""},
      {"{\"key\":", "key: not JSON at line 1, column 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Expected<std::vector<KeyEntry>> read = ParseKey(c.text, "key");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ErrorKind::kInput);
    EXPECT_NE(read.error().message.find(c.message), std::string::npos) << read.error().message;
  }
}

}  // namespace
}  // namespace homofon::cli
