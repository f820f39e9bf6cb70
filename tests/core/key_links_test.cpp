// SPDX-License-Identifier: GPL-3.0-or-later
// A key directory whose libraries are symbolic links (a package's key kept
// among the system's configuration files, with links where the programs look
// for it): a new pair is written where the links lead and the links stay, so
// the programs read it, and the package's next upgrade finds its links and
// the administrator's key where it keeps them. Links that lead apart are
// refused, and nothing changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "core/key/code_tables.h"
#include "core/key/key.h"
#include "core/key/key_store.h"
#include "core/key/key_text.h"
#include "core/text/utf8_path.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_key.h"

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;

KeyWriteOptions Replacing() {
  KeyWriteOptions options;
  options.permissions = kOwnerOnly;
  options.replace = true;
  return options;
}

// The programs' folder ("lib") and the configuration folder ("etc") of one
// installation, in a temporary directory.
class KeyLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(lib());
    std::error_code error;
    fs::create_symlink(work_ / "nowhere", work_ / "probe", error);
    if (error) GTEST_SKIP() << "this system makes no symbolic links here: " << error.message();
  }
  fs::path lib() const { return work_ / "lib"; }
  fs::path etc() const { return work_ / "etc"; }
  void Link(std::string_view library, const fs::path& to) {
    fs::create_symlink(to, lib() / library);
  }
  bool Linked(std::string_view library) const { return fs::is_symlink(lib() / library); }

  TemporaryDirectory work_;
};

TEST_F(KeyLinksTest, APairIsWrittenWhereItsLinksLeadAndTheLinksStay) {
  struct Case {
    const char* name;
    bool relative;      // links as a package for /usr/local makes them
    bool pair_present;  // the package's key in place, or removed by hand
  };
  const Case cases[] = {
      {"absolute links to a pair", false, true},
      {"relative links to a pair", true, true},
      {"links that lead to nothing yet", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(lib());
    fs::remove_all(etc());
    fs::create_directories(lib());
    if (c.pair_present) WriteTestKey(etc(), TestKey(), kOwnerOnly);
    for (const std::string_view library : {kAlphabetLibraryName, kCodeLibraryName}) {
      Link(library, c.relative ? fs::path("..") / "etc" / library : etc() / library);
    }

    const Expected<fs::path> home = KeyHome(lib());
    ASSERT_TRUE(home.has_value()) << home.error().message;
    EXPECT_EQ(fs::weakly_canonical(*home), fs::weakly_canonical(etc()));
    const Expected<void> written = WriteKey(lib(), OtherTestKey(), Replacing());
    ASSERT_TRUE(written.has_value()) << written.error().message;

    EXPECT_TRUE(Linked(kAlphabetLibraryName));
    EXPECT_TRUE(Linked(kCodeLibraryName));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(etc() / kAlphabetLibraryName)));
    // Read where the programs read it, it is the new key.
    EXPECT_EQ(KeyFingerprint(ReadKey(lib()).key), KeyFingerprint(OtherTestKey()));
    EXPECT_EQ(KeyFingerprint(ReadKey(etc()).key), KeyFingerprint(OtherTestKey()));
  }
}

TEST_F(KeyLinksTest, LinksThatLeadApartAreRefusedAndNothingChanges) {
  struct Case {
    const char* name;
    fs::path alphabet_to;  // empty: a file of its own in lib
    fs::path code_to;
  };
  const fs::path other = work_ / "other";
  const Case cases[] = {
      {"into two directories", etc() / kAlphabetLibraryName, other / kCodeLibraryName},
      {"one file, one link", {}, etc() / kCodeLibraryName},
      {"to names of their own", etc() / "alphabet.dll", etc() / "codes.dll"},
      {"to each other's names", etc() / kCodeLibraryName, etc() / kAlphabetLibraryName},
      {"a loop", lib() / kAlphabetLibraryName, etc() / kCodeLibraryName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& folder : {lib(), etc(), other}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    WriteTestKey(etc(), TestKey(), kOwnerOnly);
    WriteTestKey(other, TestKey(), kOwnerOnly);
    if (c.alphabet_to.empty()) {
      WriteTestKey(lib(), TestKey(), kOwnerOnly);
      fs::remove(lib() / kCodeLibraryName);
    } else {
      Link(kAlphabetLibraryName, c.alphabet_to);
    }
    Link(kCodeLibraryName, c.code_to);
    const std::map<std::string, std::string> before_lib = DirectoryFiles(lib());
    const std::map<std::string, std::string> before_etc = DirectoryFiles(etc());

    const Expected<void> written = WriteKey(lib(), OtherTestKey(), Replacing());
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().kind, ErrorKind::kKey);
    EXPECT_NE(written.error().message.find("nothing written"), std::string::npos)
        << written.error().message;
    EXPECT_EQ(DirectoryFiles(lib()), before_lib);
    EXPECT_EQ(DirectoryFiles(etc()), before_etc);
    EXPECT_FALSE(KeyHome(lib()).has_value());
  }
}

// Where they lead apart, the message says where each leads, so the person
// can tell which link to mend.
TEST_F(KeyLinksTest, TheRefusalNamesWhereEachLibraryLeads) {
  fs::create_directories(etc());
  Link(kAlphabetLibraryName, etc() / kAlphabetLibraryName);
  Link(kCodeLibraryName, work_ / "other" / kCodeLibraryName);
  const Expected<fs::path> home = KeyHome(lib());
  ASSERT_FALSE(home.has_value());
  EXPECT_EQ(home.error().message,
            "the key libraries in " + PathToUtf8(lib()) + " lead to different places (" +
                std::string(kAlphabetLibraryName) + " to " +
                PathToUtf8(etc() / kAlphabetLibraryName) + ", " + std::string(kCodeLibraryName) +
                " to " + PathToUtf8(work_ / "other" / kCodeLibraryName) +
                "); a key is written as a pair, under these names, into one directory: make "
                "both lead to one, or name the directory to write with --key; nothing written");
}

}  // namespace
}  // namespace homofon::testing
