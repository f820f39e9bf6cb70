// SPDX-License-Identifier: GPL-3.0-or-later
// A path in a suggested command is one argument to the shell that runs it as
// printed.
#include "core/platform/shell_word.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace homofon::testing {
namespace {

TEST(ShellWordTest, PlainWordsStayAndOthersAreQuoted) {
  struct Case {
    std::string word;
    std::string posix;
    std::string windows;
  };
  const Case cases[] = {
      {"/home/ala/key", "/home/ala/key", "/home/ala/key"},
      {"key-2_b.d,x=1+2@h:%", "key-2_b.d,x=1+2@h:%", "\"key-2_b.d,x=1+2@h:%\""},
      {"my key", "'my key'", "\"my key\""},
      {"it's", "'it'\\''s'", "\"it's\""},
      {"", "''", "\"\""},
      {"$HOME", "'$HOME'", "\"$HOME\""},
      {"a;b|c&d", "'a;b|c&d'", "\"a;b|c&d\""},
      {"klucz ąę", "'klucz ąę'", "\"klucz ąę\""},
      {"C:\\My Keys\\", "'C:\\My Keys\\'", "\"C:\\My Keys\\\\\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
#ifdef _WIN32
    EXPECT_EQ(ShellWord(c.word), c.windows);
#else
    EXPECT_EQ(ShellWord(c.word), c.posix);
#endif
  }
}

#ifndef _WIN32
// What the shell makes of the quoted word is the word itself.
TEST(ShellWordTest, TheShellReadsTheWordBack) {
  for (const std::string word :
       {"my key", "it's", "", "$(echo no)", "`x`", "a\\b", "\"q\"", "*", "~", "a\nb", "!x"}) {
    SCOPED_TRACE(word);
    const std::string command = "printf %s " + ShellWord(word);
    FILE* shell = ::popen(command.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string read;
    char buffer[256];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, shell)) {
      read.append(buffer, got);
    }
    EXPECT_EQ(::pclose(shell), 0);
    EXPECT_EQ(read, word);
  }
}
#endif

}  // namespace
}  // namespace homofon::testing
