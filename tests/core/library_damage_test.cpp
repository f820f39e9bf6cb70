// SPDX-License-Identifier: GPL-3.0-or-later
// A library cut short anywhere either does not open, or opens with its damage
// named, or reads every string whole: never a silent part of a key. Read from
// a file or in place, the same bytes give the same result.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "core/key/key.h"
#include "core/key/key_check.h"
#include "core/key/key_text.h"
#include "tests/support/crafted_libraries.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_key.h"

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(LibraryDamageTest, EveryCutOfTheCodeLibraryIsRefusedNamedOrHarmlessInFileOrMemory) {
  const TemporaryDirectory directory;
  Key key;
  FillTestKey(key.alphabet, key.code_table);
  WriteTestKey(directory.Path(), key, fs::perms::owner_read | fs::perms::owner_write);
  const fs::path codes = directory.Path() / kCodeLibraryName;
  const std::string whole = Read(codes);
  std::size_t refused = 0;
  std::size_t named = 0;
  for (std::size_t length = 0; length < whole.size(); ++length) {
    Write(codes, whole.substr(0, length));
    const KeyReading reading = ReadKey(directory.Path());
    const LibraryFinding& finding = reading.findings.code_table;
    // The same bytes read in place give the same table and findings as the
    // file: what the fuzz target checks in memory holds for files.
    const std::string cut = whole.substr(0, length);
    CodeTable in_memory;
    const LibraryFinding memory_finding = LoadCodeTable(
        StringLibrary::FromBytes({reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size()}),
        in_memory);
    EXPECT_EQ(in_memory, reading.key.code_table) << "cut to " << length;
    EXPECT_EQ(memory_finding.status, finding.status) << "cut to " << length;
    EXPECT_EQ(memory_finding.damage, finding.damage) << "cut to " << length;
    EXPECT_EQ(memory_finding.pair_mark, finding.pair_mark) << "cut to " << length;
    if (!finding.Opened()) {
      ++refused;
    } else if (!finding.damage.empty()) {
      ++named;
      EXPECT_FALSE(CheckKeyFindings(directory.Path(), reading).empty());
    } else {
      // Only padding was cut: the whole key and its mark read as written.
      SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(whole.size()));
      ASSERT_EQ(reading.key.code_table, key.code_table);
      EXPECT_TRUE(CheckKeyFindings(directory.Path(), reading).empty());
    }
  }
  // The cuts go through every part of the file: headers, tree and blocks.
  EXPECT_GT(refused, 0u);
  EXPECT_GT(named, 0u);
}

struct WrongKindCase {
  const char* name;
  std::function<void(const fs::path&)> make;
  bool refused_as_swapped;
  const char* note;  // what check notes, "" for nothing
};

// Only both signs together look like a swap; either alone is a key that
// another tool may well make (a spare string, a short code list), which is
// read and used, with a note for check.
TEST(LibraryDamageTest, OnlyBothSignsOfLibrariesOfTheWrongKindAreRefused) {
  const auto perms = fs::perms::owner_read | fs::perms::owner_write;
  const auto crafted = [](std::map<std::uint32_t, std::string> extras, std::uint32_t last_code,
                          bool marked) {
    return [=](const fs::path& directory) {
      WriteCraftedPair(directory, TestKey(),
                       marked ? std::optional(KeyFingerprint(TestKey())) : std::nullopt, extras,
                       last_code);
    };
  };
  const WrongKindCase cases[] = {
      {"both files traded",
       [&](const fs::path& directory) {
         const TemporaryDirectory source;
         WriteTestKey(source.Path(), TestKey(), perms);
         fs::copy_file(source.Path() / kAlphabetLibraryName, directory / kCodeLibraryName);
         fs::copy_file(source.Path() / kCodeLibraryName, directory / kAlphabetLibraryName);
       },
       true, ""},
      {"both signs in a pair made elsewhere", crafted({{200, "x"}}, 90, false), true, ""},
      {"a spare string at 95", crafted({{95, "x"}}, kCodeCount, false), false,
       "AlfabetDLL.dll holds strings up to 95, as a code library does; only strings 1 to 94 are "
       "read"},
      {"a spare string at 200", crafted({{200, "spare"}}, kCodeCount, false), false,
       "AlfabetDLL.dll holds strings up to 200"},
      {"a spare string in a marked pair", crafted({{95, "x"}}, kCodeCount, true), false,
       "AlfabetDLL.dll holds strings up to 95"},
      {"codes up to 60 only", crafted({}, 60, false), false,
       "ListaKodowDL.dll holds none beyond 60, as an alphabet library does"},
  };
  for (const WrongKindCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryDirectory directory;
    c.make(directory.Path());
    const KeyReading reading = ReadKey(directory.Path());
    const std::vector<KeyProblem> refusals = CheckKeyFindings(directory.Path(), reading);
    const std::vector<std::string> notes = NoteKeyFindings(directory.Path(), reading.findings);
    if (c.refused_as_swapped) {
      ASSERT_EQ(refusals.size(), 1u);
      EXPECT_EQ(refusals[0].kind, KeyProblemKind::kLibrariesSwapped);
      EXPECT_NE(refusals[0].description.find("the two libraries look swapped"), std::string::npos)
          << refusals[0].description;
      EXPECT_TRUE(notes.empty());
      continue;
    }
    for (const KeyProblem& refusal : refusals) ADD_FAILURE() << refusal.description;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(c.note), std::string::npos) << notes[0];
    EXPECT_EQ(reading.key.alphabet, TestKey().alphabet);
  }
}

}  // namespace
}  // namespace homofon::testing
