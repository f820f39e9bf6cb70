// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pe/pe_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/key/string_library.h"
#include "core/text/utf8_path.h"
#include "tests/support/library_file.h"
#include "tests/support/temporary_directory.h"

namespace homofon {
namespace {

namespace fs = std::filesystem;

using testing::TemporaryDirectory;

// Test strings, written as literals so that no expected value passes through
// the conversions under test.
const Text kLong255(255, U'x');
const Text kPolish = U"\u0105\u0119\u0142\u00F3\u017C";  // ąęłóż
const Text kBeyondBmp = U"a\U0001F600b";

// Ids chosen to hit the edges of the block arithmetic: id 0 (block 1, slot 0),
// the last slot of a block, the first of the next, blocks far apart, and the
// largest identifier a string can have.
const StringTable kSpread = {
    {0, U"zero"}, {1, U"!"},         {15, kLong255}, {16, U""},           {17, kPolish},
    {94, U"~"},   {282, kBeyondBmp}, {1000, U"k"},   {65535, U"the end"},
};

// --- Checked by a tool we did not write --------------------------------------

struct ListedBlock {
  int language = -1;
  std::vector<std::uint8_t> data;
};

struct Listing {
  std::string machine;
  bool dll = false;
  bool string_table = false;
  std::map<std::uint32_t, ListedBlock> blocks;  // block id -> what the tool shows
};

// Reads the parts of `llvm-readobj --coff-resources --file-headers` that say
// what the image is: its header fields, and for the string table every block
// id with its language and the bytes of its data dump.
Listing ParseReadobj(const std::string& output) {
  static const std::regex machine(R"(^\s*Machine: (\S+))");
  static const std::regex type(R"(^\s*Type: (\S+) \(ID (\d+)\))");
  static const std::regex name(R"(^\s*Name: \(ID (\d+)\))");
  static const std::regex language(R"(^\s*Language: \(ID (\d+)\))");
  static const std::regex dump(R"(^\s*[0-9A-Fa-f]{4}: ((?:[0-9A-Fa-f]{2,8} ?)+)\s*\|)");
  Listing listing;
  std::istringstream lines(output);
  std::string line;
  ListedBlock* block = nullptr;
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_search(line, match, machine)) {
      listing.machine = match[1];
    } else if (line.find("IMAGE_FILE_DLL") != std::string::npos) {
      listing.dll = true;
    } else if (std::regex_search(line, match, type)) {
      listing.string_table = match[1] == "STRINGTABLE" && match[2] == "6";
    } else if (std::regex_search(line, match, name)) {
      block = &listing.blocks[static_cast<std::uint32_t>(std::stoul(match[1]))];
    } else if (block != nullptr && std::regex_search(line, match, language)) {
      block->language = std::stoi(match[1]);
    } else if (block != nullptr && std::regex_search(line, match, dump)) {
      std::string hex = match[1];
      std::erase(hex, ' ');
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        block->data.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
      }
    }
  }
  return listing;
}

std::string RunReadobj(const fs::path& file) {
  const std::string command = std::string(HOMOFON_LLVM_READOBJ) +
                              " --coff-resources --file-headers '" + PathToUtf8(file) + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(status, 0) << command << "\n" << output;
  return output;
}

// The 16 strings of a block as length-prefixed UTF-16LE, decoded here by hand.
std::vector<std::u16string> SplitBlock(const std::vector<std::uint8_t>& data) {
  std::vector<std::u16string> strings;
  std::size_t at = 0;
  auto unit = [&](std::size_t i) {
    return static_cast<char16_t>(data.at(i) | data.at(i + 1) << 8);
  };
  while (at + 2 <= data.size() && strings.size() < 16) {
    const std::size_t length = unit(at);
    at += 2;
    std::u16string s;
    for (std::size_t k = 0; k < length; ++k, at += 2) s.push_back(unit(at));
    strings.push_back(s);
  }
  return strings;
}

TEST(PeWriterListedByReadobj, ShowsAnI386DllWithLanguageNeutralStringBlocks) {
  if (std::string_view(HOMOFON_LLVM_READOBJ).empty()) {
    GTEST_SKIP() << "llvm-readobj runs on the build machine only, not under wine; the image "
                    "is the same bytes on every platform and is listed in the native build";
  }
  ASSERT_TRUE(fs::exists(HOMOFON_LLVM_READOBJ))
      << "llvm-readobj not found at configure time; scripts/install-deps installs llvm";
  TemporaryDirectory directory;
  const fs::path file = directory.Path() / "spread.dll";
  testing::WriteLibraryFile(file, kSpread, fs::perms::owner_read | fs::perms::owner_write);

  Listing listing = ParseReadobj(RunReadobj(file));
  EXPECT_EQ(listing.machine, "IMAGE_FILE_MACHINE_I386");
  EXPECT_TRUE(listing.dll);
  EXPECT_TRUE(listing.string_table);

  // Block of id N is N / 16 + 1; listed in ascending order as the format needs.
  std::vector<std::uint32_t> ids;
  for (const auto& [id, block] : listing.blocks) {
    ids.push_back(id);
    EXPECT_EQ(block.language, 0) << "block " << id;
  }
  EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 6, 18, 63, 4096}));

  // The tool's dump of blocks 1, 2 and 18 shows the strings where they belong.
  const auto block1 = SplitBlock(listing.blocks[1].data);
  ASSERT_EQ(block1.size(), 16u);
  EXPECT_EQ(block1[0], u"zero");
  EXPECT_EQ(block1[1], u"!");
  EXPECT_EQ(block1[2], u"");
  EXPECT_EQ(block1[15], std::u16string(255, u'x'));
  const auto block2 = SplitBlock(listing.blocks[2].data);
  ASSERT_EQ(block2.size(), 16u);
  EXPECT_EQ(block2[0], u"");
  EXPECT_EQ(block2[1], u"\u0105\u0119\u0142\u00F3\u017C");
  const auto block18 = SplitBlock(listing.blocks[18].data);
  ASSERT_EQ(block18.size(), 16u);
  EXPECT_EQ(block18[282 % 16],
            u"a\xD83D\xDE00"
            u"b");
}

// --- Read back by our reader --------------------------------------------------

TEST(PeWriterRoundTrip, EveryStringReadsBackAndNothingElse) {
  TemporaryDirectory directory;
  const fs::path file = directory.Path() / "spread.dll";
  testing::WriteLibraryFile(file, kSpread, fs::perms::owner_read | fs::perms::owner_write);
  const StringLibrary library = StringLibrary::Open(file);
  ASSERT_EQ(library.Status(), LibraryStatus::kOpen);
  for (const auto& [id, text] : kSpread) EXPECT_EQ(library.LoadString(id), text) << "id " << id;
  // Neighbours in written blocks, and ids in blocks that were never written.
  for (const std::uint32_t id : {2u, 14u, 18u, 31u, 95u, 281u, 283u, 999u, 1001u, 65534u, 500u}) {
    EXPECT_EQ(library.LoadString(id), U"") << "id " << id;
  }
}

TEST(PeWriterRoundTrip, EmptyTableGivesAWellFormedLibraryWithNoStrings) {
  TemporaryDirectory directory;
  const fs::path file = directory.Path() / "empty.dll";
  testing::WriteLibraryFile(file, {}, fs::perms::owner_read | fs::perms::owner_write);
  const StringLibrary library = StringLibrary::Open(file);
  EXPECT_EQ(library.Status(), LibraryStatus::kOpen);
  EXPECT_EQ(library.LoadString(1), U"");
}

TEST(PeWriterRoundTrip, SameTableBuildsTheSameBytes) {
  EXPECT_EQ(BuildStringLibraryImage(kSpread), BuildStringLibraryImage(kSpread));
  EXPECT_NE(BuildStringLibraryImage(kSpread), BuildStringLibraryImage({{1, U"!"}}));
}

TEST(PeWriterRoundTrip, RefusesWhatTheFormatCannotHold) {
  EXPECT_THROW(BuildStringLibraryImage({{65536, U"a"}}), std::invalid_argument);
  EXPECT_THROW(BuildStringLibraryImage({{1, Text(65536, U'a')}}), std::invalid_argument);
  // A character beyond the BMP takes two units, so this one is too long as well.
  EXPECT_THROW(BuildStringLibraryImage({{1, Text(32768, U'\U0001F600')}}), std::invalid_argument);
  EXPECT_NO_THROW(BuildStringLibraryImage({{1, Text(65535, U'a')}}));
}

}  // namespace
}  // namespace homofon
