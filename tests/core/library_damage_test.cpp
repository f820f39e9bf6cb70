// A library cut short anywhere either does not open, or opens with its damage
// named, or reads every string whole: never a silent part of a key. Read from
// a file or in place, the same bytes give the same result.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/key.h"
#include "core/key_check.h"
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
  WriteKeyLibraries(directory.Path(), key, fs::perms::owner_read | fs::perms::owner_write);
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
      EXPECT_FALSE(CheckKeyFindings(directory.Path(), reading.findings).empty());
    } else {
      // Only padding was cut: the whole key and its mark read as written.
      SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(whole.size()));
      ASSERT_EQ(reading.key.code_table, key.code_table);
      EXPECT_TRUE(CheckKeyFindings(directory.Path(), reading.findings).empty());
    }
  }
  // The cuts go through every part of the file: headers, tree and blocks.
  EXPECT_GT(refused, 0u);
  EXPECT_GT(named, 0u);
}

struct SwapCase {
  const char* name;
  bool alphabet_as_codes;
  bool codes_as_alphabet;
  const char* message;
};

TEST(LibraryDamageTest, LibrariesOfTheWrongKindAreNamed) {
  const SwapCase cases[] = {
      {"both swapped", true, true, "the two libraries look swapped"},
      {"codes under the alphabet's name", true, false,
       "AlfabetDLL.dll holds strings up to 282, as a code library does"},
      {"an alphabet under the codes' name", false, true,
       "ListaKodowDL.dll holds none beyond 94, as an alphabet library does"},
  };
  Key key;
  FillTestKey(key.alphabet, key.code_table);
  const TemporaryDirectory source;
  WriteKeyLibraries(source.Path(), key, fs::perms::owner_read | fs::perms::owner_write);
  const std::string alphabet = Read(source.Path() / kAlphabetLibraryName);
  const std::string codes = Read(source.Path() / kCodeLibraryName);
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryDirectory directory;
    Write(directory.Path() / kAlphabetLibraryName, c.alphabet_as_codes ? codes : alphabet);
    Write(directory.Path() / kCodeLibraryName, c.codes_as_alphabet ? alphabet : codes);
    const std::vector<KeyProblem> problems =
        CheckKeyFindings(directory.Path(), ReadKey(directory.Path()).findings);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].kind, KeyProblemKind::kLibrariesSwapped);
    EXPECT_NE(problems[0].description.find(c.message), std::string::npos)
        << problems[0].description;
  }
}

}  // namespace
}  // namespace homofon::testing
