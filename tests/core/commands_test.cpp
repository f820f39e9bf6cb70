// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/commands.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/key/key.h"
#include "core/key/key_material.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_key.h"

namespace homofon {
namespace {

namespace fs = std::filesystem;

// A directory of its own for every test, removed afterwards.
class CommandsTest : public ::testing::Test {
 protected:
  CommandsTest() : dir_(directory_.Path()) { testing::FillTestKey(key_.alphabet, key_.code_table); }

  void InstallKey() { testing::WriteTestKey(dir_, key_, fs::perms(0644)); }

  std::vector<Text> Encode(const Text& text) {
    MemoryLineList target;
    EncodeCommand(state_, dir_, MemoryLineList(text), target);
    return target.Lines();
  }
  std::vector<Text> Decode(const std::vector<Text>& lines) {
    MemoryLineList source;
    for (const Text& line : lines) source.Append(line);
    MemoryLineList target;
    DecodeCommand(state_, dir_, source, target);
    return target.Lines();
  }

  testing::TemporaryDirectory directory_;
  fs::path dir_;
  Key key_;
  CipherState state_;
};

TEST_F(CommandsTest, DecodeInAFreshRunLoadsTheTablesFirst) {
  InstallKey();
  const std::vector<Text> message = {key_.code_table[40][2] + key_.code_table[73][3]};
  EXPECT_EQ(Decode(message), std::vector<Text>{key_.alphabet[40] + key_.alphabet[73]});
}

TEST_F(CommandsTest, OnceLoadedDecodeKeepsTheTablesOfTheLastEncode) {
  InstallKey();
  const std::vector<Text> encoded = Encode(U"Ok");
  fs::remove(dir_ / kCodeLibraryName);
  EXPECT_EQ(Decode(encoded), std::vector<Text>{U"Ok"});
}

TEST_F(CommandsTest, EveryEncodeRereadsTheLibraries) {
  InstallKey();
  EXPECT_EQ(Encode(U"ab")[0].size(), 6u);

  // A changed library takes effect at the next encode, and only then.
  const Text old_code_of_a = key_.code_table[65][1];
  for (int column = 1; column <= kCodeColumns; ++column) key_.code_table[65][column] = U"AAA";
  InstallKey();
  EXPECT_EQ(Decode({old_code_of_a}), std::vector<Text>{U"a"});
  EXPECT_EQ(Encode(U"a"), std::vector<Text>{U"AAA"});
  EXPECT_EQ(Decode({old_code_of_a}), std::vector<Text>{U""});

  // A library removed between two encodes empties what it filled before.
  fs::remove(dir_ / kAlphabetLibraryName);
  EXPECT_EQ(Encode(U"ab\r\ncd"), (std::vector<Text>{U"", U""}));
  EXPECT_EQ(state_.Tables().alphabet[1], U"");
}

TEST_F(CommandsTest, DecodeReadsTheKeyAgainUntilItIsFound) {
  // Pressed before the key is there, then after it is put back: no encode in
  // between. The same after an encode that found no key, and after one that
  // found only one library of the two.
  const std::vector<Text> message = {key_.code_table[40][2]};
  const std::vector<Text> read = {key_.alphabet[40]};
  EXPECT_EQ(Decode(message), std::vector<Text>{U""});
  InstallKey();
  EXPECT_EQ(Decode(message), read);

  CipherState after_encode;
  state_ = after_encode;
  fs::remove(dir_ / kAlphabetLibraryName);
  Encode(U"ab");
  EXPECT_EQ(Decode(message), std::vector<Text>{U""});
  InstallKey();
  EXPECT_EQ(Decode(message), read);
}

TEST_F(CommandsTest, MissingLibrariesGiveEmptyLinesWithoutAnError) {
  EXPECT_EQ(Encode(U"abc\r\n\r\nxyz"), (std::vector<Text>{U"", U"", U""}));
  EXPECT_EQ(Decode({U"001002", U""}), (std::vector<Text>{U"", U""}));
}

TEST_F(CommandsTest, TheDefaultKeyKeepsEverySymbolAndDropsTheRest) {
  const fs::path bin_dir = HOMOFON_BIN_DIR;
  const Text symbols = DefaultAlphabetSymbols();
  // Printable ASCII outside the alphabet, a tab, a no-break space and letters
  // of other languages are left out; the symbols around them stay in order.
  const Text others = testing::T("#$%&*+<=>[\\]^_`{|}~\t\u00A0é€ü");
  MemoryLineList encoded;
  EncodeCommand(
      state_, bin_dir,
      MemoryLineList(others + symbols + others + U"\r\n" + testing::T("Zażółć gęślą jaźń")),
      encoded);
  MemoryLineList decoded;
  CipherState fresh;
  DecodeCommand(fresh, bin_dir, encoded, decoded);
  EXPECT_EQ(decoded.Lines(), (std::vector<Text>{symbols, testing::T("Zażółć gęślą jaźń")}));
}

}  // namespace
}  // namespace homofon
