// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/string_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/pe/pe_writer.h"
#include "core/text/utf8_path.h"
#include "tests/support/library_file.h"
#include "tests/support/temporary_directory.h"

namespace homofon {
namespace {

using testing::TemporaryDirectory;

namespace fs = std::filesystem;

// Libraries that llvm-rc and lld-link built from tests/fixtures/*.rc: each
// .rc as NAME.x86.dll (PE32) and NAME.x64.dll (PE32+).
fs::path RcLibrary(const std::string& name, const std::string& machine) {
  return fs::path(HOMOFON_RC_FIXTURES_DIR) / (name + "." + machine + ".dll");
}

void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Every identifier from 0 to 300 and a few far beyond must read as `expected`
// says, and as empty where it says nothing.
void ExpectReadsExactly(const StringLibrary& library,
                        const std::map<std::uint32_t, Text>& expected) {
  std::vector<std::uint32_t> ids;
  for (std::uint32_t id = 0; id <= 300; ++id) ids.push_back(id);
  for (std::uint32_t id : {1000u, 3999u, 4000u, 4001u, 65534u, 65535u, 65536u, 0xFFFFFFFFu}) {
    ids.push_back(id);
  }
  for (const auto& [id, text] : expected) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  for (std::uint32_t id : ids) {
    const auto wanted = expected.find(id);
    EXPECT_EQ(library.LoadString(id), wanted == expected.end() ? Text() : wanted->second)
        << "string " << id;
  }
}

// The optional header's magic: 0x10B for PE32, 0x20B for PE32+.
std::uint16_t OptionalHeaderMagic(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::uint8_t bytes[4] = {};
  in.seekg(0x3C);
  in.read(reinterpret_cast<char*>(bytes), 4);
  const std::uint32_t pe =
      bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
  in.seekg(pe + 24);
  in.read(reinterpret_cast<char*>(bytes), 2);
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

class RcLibraryTest : public ::testing::TestWithParam<std::string> {
 protected:
  StringLibrary Open(const std::string& name) {
    const fs::path file = RcLibrary(name, GetParam());
    EXPECT_TRUE(fs::is_regular_file(file)) << file << " was not built";
    EXPECT_EQ(OptionalHeaderMagic(file), GetParam() == "x64" ? 0x20B : 0x10B) << file;
    return StringLibrary::Open(file);
  }
};

TEST_P(RcLibraryTest, Ascii94HoldsEachPrintableCharacterUnderItsIdentifier) {
  const StringLibrary library = Open("ascii94");
  ASSERT_EQ(library.Status(), LibraryStatus::kOpen);
  std::map<std::uint32_t, Text> expected;
  for (std::uint32_t id = 1; id <= 94; ++id)
    expected[id] = Text(1, static_cast<char32_t>(0x20 + id));
  ExpectReadsExactly(library, expected);
  // The two that the .rc has to escape.
  EXPECT_EQ(library.LoadString(2), U"\"");
  EXPECT_EQ(library.LoadString(60), U"\\");
}

TEST_P(RcLibraryTest, NeutralBlockWinsElseTheLowestLanguage) {
  const StringLibrary library = Open("languages");
  ASSERT_EQ(library.Status(), LibraryStatus::kOpen);
  // Block 1 is taken whole from the neutral language, so string 2, which only
  // the Polish and English blocks hold, is empty. Block 2 has English (0x409)
  // and Polish (0x415): English is the lower id. Block 3 has Polish only.
  ExpectReadsExactly(library, {{1, U"neutral 1"}, {17, U"english 17"}, {33, U"polski 33"}});
}

TEST_P(RcLibraryTest, LongStringsNulsAndTextBeyondAscii) {
  const StringLibrary library = Open("long_strings");
  ASSERT_EQ(library.Status(), LibraryStatus::kOpen);
  const Text digits300 = [] {
    Text text;
    for (int i = 0; i < 300; ++i) text.push_back(U'0' + i % 10);
    return text;
  }();
  ExpectReadsExactly(library, {
                                  {1, Text(255, U'a')},  // 255 characters: taken whole
                                  {2, Text(255, U'b')},  // 256: loses its last character
                                  {3, U"ab"},            // ends before the NUL
                                  {4, U"Zażółć gęślą jaźń"},
                                  {5, U"\U0001F600x"},
                                  // The limit counts characters, not UTF-16 units.
                                  {6, Text(255, U'\U0001F600')},
                                  {7, digits300.substr(0, 255)},
                                  // A NUL first: empty.
                              });
}

TEST_P(RcLibraryTest, OnlyTheIdentifiersItHoldsAreFilled) {
  const StringLibrary library = Open("sparse_ids");
  ASSERT_EQ(library.Status(), LibraryStatus::kOpen);
  ExpectReadsExactly(library, {{1, U"one"},
                               {5, U"five"},
                               {94, U"ninety-four"},
                               {95, U"ninety-five"},
                               {282, U"two hundred eighty-two"},
                               {283, U"two hundred eighty-three"},
                               {4000, U"four thousand"},
                               {65535, U"last"}});
}

INSTANTIATE_TEST_SUITE_P(Pe32AndPe32Plus, RcLibraryTest, ::testing::Values("x86", "x64"),
                         [](const auto& info) { return info.param; });

TEST(StringLibraryText, UnpairedSurrogateReadsAsReplacementCharacter) {
  // The writer cannot store a lone surrogate, so one is patched into its image:
  // the marker "QRS" is the only place where these UTF-16 units occur.
  std::vector<std::uint8_t> image = BuildStringLibraryImage({{7, U"aQRSb"}, {8, U"QRS"}});
  const std::vector<std::uint8_t> marker = {'Q', 0, 'R', 0, 'S', 0};
  const std::vector<std::uint8_t> lone = {0x00, 0xD8, 'R', 0, 0x00, 0xDC};  // high, R, low
  int patched = 0;
  for (auto at = std::search(image.begin(), image.end(), marker.begin(), marker.end());
       at != image.end(); at = std::search(at, image.end(), marker.begin(), marker.end())) {
    at = std::copy(lone.begin(), lone.end(), at);
    ++patched;
  }
  ASSERT_EQ(patched, 2);
  TemporaryDirectory directory;
  WriteBytes(directory.Path() / "lone.dll", image);
  const StringLibrary library = StringLibrary::Open(directory.Path() / "lone.dll");
  EXPECT_EQ(library.LoadString(7), U"a\uFFFDR\uFFFDb");
  EXPECT_EQ(library.LoadString(8), U"\uFFFDR\uFFFD");
}

TEST(StringLibraryOpen, StatusSaysWhyALibraryDidNotOpen) {
  TemporaryDirectory directory;
  const fs::path good = directory.Path() / "good.dll";
  testing::WriteLibraryFile(good, {{1, U"x"}}, fs::perms::owner_read | fs::perms::owner_write);
  WriteBytes(directory.Path() / "text.dll", {'n', 'o', 't', ' ', 'a', ' ', 'P', 'E'});
  WriteBytes(directory.Path() / "empty.dll", {});
  fs::create_directory(directory.Path() / "folder.dll");

  const struct {
    fs::path file;
    LibraryStatus status;
  } cases[] = {
      {good, LibraryStatus::kOpen},
      {directory.Path() / "absent.dll", LibraryStatus::kMissing},
      {directory.Path() / "absent" / "x.dll", LibraryStatus::kMissing},
      {good / "x.dll", LibraryStatus::kMissing},  // a file where a directory should be
      {directory.Path() / "folder.dll", LibraryStatus::kUnreadable},
      {directory.Path() / "text.dll", LibraryStatus::kMalformed},
      {directory.Path() / "empty.dll", LibraryStatus::kMalformed},
      {fs::path(HOMOFON_RC_FIXTURES_DIR) / "ascii94.res", LibraryStatus::kMalformed},
  };
  for (const auto& c : cases) {
    const StringLibrary library = StringLibrary::Open(c.file);
    EXPECT_EQ(library.Status(), c.status) << c.file;
    if (c.status != LibraryStatus::kOpen) {
      EXPECT_EQ(library.LoadString(1), U"") << c.file;
    }
  }
}

TEST(StringLibraryOpen, LooksOnlyInTheGivenDirectory) {
  TemporaryDirectory here;
  TemporaryDirectory elsewhere;
  testing::WriteLibraryFile(here.Path() / "AlfabetDLL.dll", {{1, U"planted"}},
                            fs::perms::owner_read | fs::perms::owner_write);
  const fs::path previous = fs::current_path();
  fs::current_path(here.Path());
  const StringLibrary library = StringLibrary::Open(elsewhere.Path(), "AlfabetDLL.dll");
  fs::current_path(previous);
  EXPECT_EQ(library.Status(), LibraryStatus::kMissing);
  EXPECT_EQ(library.LoadString(1), U"");

  const StringLibrary found = StringLibrary::Open(here.Path(), "AlfabetDLL.dll");
  EXPECT_EQ(found.Status(), LibraryStatus::kOpen);
  EXPECT_EQ(found.LoadString(1), U"planted");
}

// The directory's name goes to the system as the same characters on every
// platform (UTF-16 on Windows), never through a code page that lacks them.
TEST(StringLibraryOpen, DirectoryNamedInPolishWithADash) {
  TemporaryDirectory directory;
  const fs::path key = directory.Path() / fs::path(u8"Żółw — klucz");
  fs::create_directory(key);
  testing::WriteLibraryFile(key / "AlfabetDLL.dll", {{1, U"ż"}},
                            fs::perms::owner_read | fs::perms::owner_write);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory.Path())) {
    names.push_back(PathToUtf8(entry.path().filename()));
  }
  EXPECT_EQ(names, std::vector<std::string>{"Żółw — klucz"});
  const StringLibrary library = StringLibrary::Open(key, "AlfabetDLL.dll");
  EXPECT_EQ(library.Status(), LibraryStatus::kOpen);
  EXPECT_EQ(library.LoadString(1), U"ż");
}

TEST(StringLibraryOpen, ReadsWhatWasThereWhenItOpenedAndMovesWithItsStrings) {
  TemporaryDirectory directory;
  const fs::path file = directory.Path() / "lib.dll";
  testing::WriteLibraryFile(file, {{1, U"first"}, {300, U"far"}},
                            fs::perms::owner_read | fs::perms::owner_write);
  StringLibrary library = StringLibrary::Open(file);
  // Removing the name does not take the open file away, also for a string in a
  // block that is read only when asked for.
  fs::remove(file);
  {
    const StringLibrary moved = std::move(library);
    EXPECT_EQ(moved.Status(), LibraryStatus::kOpen);
    EXPECT_EQ(moved.LoadString(1), U"first");
    EXPECT_EQ(moved.LoadString(300), U"far");
  }
  // Closed with the last object that held it. (Until then, Windows may keep a
  // removed file's name in place.)
  EXPECT_EQ(StringLibrary::Open(file).Status(), LibraryStatus::kMissing);
}

}  // namespace
}  // namespace homofon
