// SPDX-License-Identifier: GPL-3.0-or-later
// What the key writer leaves on the disk, on every system: the two libraries
// and nothing else, with the permissions they were given; an old library
// replaced whole; and after a failure the directory as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "core/key/key.h"
#include "core/key/key_store.h"
#include "core/key/key_text.h"
#include "tests/support/special_files.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_key.h"

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

// Only these two fields are set; the others keep the defaults of KeyWriteOptions.
KeyWriteOptions Options(fs::perms permissions, bool replace) {
  KeyWriteOptions options;
  options.permissions = permissions;
  options.replace = replace;
  return options;
}

// Drops the file contents and keeps the names, so one comparison with kPairNames shows both a
// missing library and a stray extra file.
std::set<std::string> NamesIn(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : DirectoryFiles(directory)) names.insert(name);
  return names;
}

const std::set<std::string> kPairNames = {std::string(kAlphabetLibraryName),
                                          std::string(kCodeLibraryName)};

TEST(KeyPairFiles, OnlyTheTwoLibrariesStandWithTheGivenPermissions) {
  const fs::perms cases[] = {
      kOwnerOnly,
      kOwnerOnly | fs::perms::group_read | fs::perms::others_read,
      fs::perms::owner_read | fs::perms::group_read,
  };
  for (const fs::perms mode : cases) {
    // The trace prints the mode in decimal: 0600 shows as 384, 0644 as 420 and 0440 as 288.
    SCOPED_TRACE(static_cast<int>(mode));
    // A new directory for each mode, because a pair left by the previous round would get in the
    // way of a write without replace.
    const TemporaryDirectory directory;
    const Expected<void> result = WriteKey(directory.Path(), TestKey(), Options(mode, false));
    ASSERT_TRUE(result.has_value()) << result.error().message;
    EXPECT_EQ(NamesIn(directory.Path()), kPairNames);
    if (FileModesAreKept()) {
      for (const std::string& name : kPairNames) {
        // Compared for equality, so a bit dropped by the umask fails here just as an extra bit
        // does.
        EXPECT_EQ(fs::status(directory.Path() / name).permissions(), mode) << name;
      }
    }
    EXPECT_EQ(KeyFingerprint(ReadKey(directory.Path()).key), KeyFingerprint(TestKey()));
  }
}

TEST(KeyPairFiles, AnOldLibraryIsReplacedWhole) {
  const TemporaryDirectory directory;
  const fs::path codes = directory.Path() / kCodeLibraryName;
  // The temporary stream is closed at the end of this statement, so all 100000 bytes are in the
  // file before the writer starts.
  std::ofstream(codes) << std::string(100000, 'o');  // longer than the new library
  const Expected<void> result = WriteKey(directory.Path(), TestKey(), Options(kOwnerOnly, true));
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(NamesIn(directory.Path()), kPairNames);
  // Writing over the old file without cutting it short would leave its size at 100000.
  EXPECT_LT(fs::file_size(codes), 100000u);
  EXPECT_EQ(KeyFingerprint(ReadKey(directory.Path()).key), KeyFingerprint(TestKey()));
}

TEST(KeyPairFiles, AFailureLeavesTheDirectoryAsItWas) {
  const TemporaryDirectory directory;
  // A directory where a library should be cannot be kept aside or replaced.
  const fs::path blocked = directory.Path() / kAlphabetLibraryName;
  fs::create_directory(blocked);
  // Makes the blocking directory non-empty, so its loss or replacement would show in the last
  // check.
  std::ofstream(blocked / "inside") << "kept";
  const auto before = DirectoryFiles(directory.Path());
  // Replace is on, so the write is not refused merely because a library exists, which would be
  // kKey; kOutput shows that the writing itself failed.
  const Expected<void> result = WriteKey(directory.Path(), TestKey(), Options(kOwnerOnly, true));
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ErrorKind::kOutput);
  EXPECT_FALSE(result.error().message.empty());
  EXPECT_EQ(DirectoryFiles(directory.Path()), before);
  EXPECT_EQ(DirectoryFiles(blocked), (std::map<std::string, std::string>{{"inside", "kept"}}));
}

TEST(KeyPairFiles, AnUnwritableDirectoryFailsAndGetsNothing) {
  if (!FileModesDecideAccess()) {
    GTEST_SKIP() << "file modes do not decide access here (root, or Windows)";
  }
  const TemporaryDirectory directory;
  const fs::path locked = directory.Path() / "locked";
  fs::create_directory(locked);
  // Mode 0500: the directory can be listed and entered, but no file can be created in it.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  const Expected<void> result = WriteKey(locked, TestKey(), Options(kOwnerOnly, false));
  // Restored before the assertions, since a failing ASSERT_FALSE returns at once and would leave
  // the directory locked.
  fs::permissions(locked, fs::perms::owner_all);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ErrorKind::kOutput);
  EXPECT_TRUE(fs::is_empty(locked));
}

}  // namespace
}  // namespace homofon::testing
