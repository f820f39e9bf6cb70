// SPDX-License-Identifier: GPL-3.0-or-later
// The key of an installation as the package lays it out: the programs in
// their folder, the key's libraries among the configuration files, and links
// from the one to the other. keygen and build without --key write where the
// links lead and keep them, say so, and say who may read the new key and how
// to share it; shared as they say, every user reads the same key.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/key/code_tables.h"
#include "core/platform/shell_word.h"
#include "core/text/utf8_path.h"
#include "tests/cli/another_user.h"
#include "tests/cli/cli_run.h"
#include "tests/support/temporary_directory.h"

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kAnyoneReads =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kAnyoneEnters = fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec;

// lib/homofon-cli with links lib/LIBRARY -> etc/LIBRARY, the default key
// there, all of it open to every user.
class CliInstalledKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::permissions(work_.Path(), kAnyoneEnters);
    for (const fs::path& folder : {lib(), etc()}) {
      fs::create_directory(folder);
      fs::permissions(folder, kAnyoneEnters);
    }
    fs::copy_file(CliPath(), program());
    fs::permissions(program(), kAnyoneEnters);
    for (const std::string_view library : {kAlphabetLibraryName, kCodeLibraryName}) {
      fs::copy_file(CliPath().parent_path() / library, etc() / library);
      fs::permissions(etc() / library, kAnyoneReads);
      fs::create_symlink(etc() / library, lib() / library);
    }
  }
  fs::path lib() const { return work_ / "lib"; }
  fs::path etc() const { return work_ / "etc"; }
  fs::path program() const { return lib() / CliPath().filename(); }
  bool Linked() const {
    return fs::is_symlink(lib() / kAlphabetLibraryName) && fs::is_symlink(lib() / kCodeLibraryName);
  }
  // The fingerprint that `run` of check printed, or what it said instead.
  static std::string Fingerprint(const CliRun& run) {
    const std::size_t at = run.out.find("fingerprint: ");
    if (at == std::string::npos) return "(none) " + run.out + run.err;
    return run.out.substr(at + 13, 16);
  }

  TemporaryDirectory work_;
};

TEST_F(CliInstalledKeyTest, KeygenAndBuildWriteWhereTheLinksLeadAndSayWhoMayReadTheKey) {
  const passwd* user = ::getpwuid(::geteuid());
  ASSERT_NE(user, nullptr);
  const std::string note = "homofon-cli: note: only " + std::string(user->pw_name) +
                           " may read this key (mode 0600): any other user's window here "
                           "encodes to empty lines with it, and their homofon-cli cannot read "
                           "it. To let every user here use it (and so read it): chmod 644 " +
                           ShellWord(PathToUtf8(etc() / kAlphabetLibraryName)) + " " +
                           ShellWord(PathToUtf8(etc() / kCodeLibraryName)) + "\n";
  const CliRun made = RunProgram(program(), {"keygen", "--force"});
  ASSERT_EQ(made.exit_status, 0) << made.err;
  const std::string written = "new key written to " + PathToUtf8(etc()) +
                              " (where the libraries in " + PathToUtf8(lib()) + " lead)";
  EXPECT_EQ(made.out.substr(0, written.size()), written) << made.out;
  EXPECT_EQ(made.err, note);
  EXPECT_TRUE(Linked());
  const std::string fingerprint = made.out.substr(made.out.size() - 17, 16);
  EXPECT_EQ(Fingerprint(RunProgram(program(), {"check"})), fingerprint);

  // build, given the key text, writes the same way; --key naming the
  // programs' own folder is the same key.
  const TemporaryDirectory elsewhere;
  const fs::path key_text = elsewhere / "my.key";
  WriteBytes(key_text, RunProgram(program(), {"show"}).out);
  const CliRun built =
      RunProgram(program(), {"build", "--force", "--key", PathToUtf8(lib()), PathToUtf8(key_text)});
  ASSERT_EQ(built.exit_status, 0) << built.err;
  EXPECT_EQ(built.out, "key written to " + PathToUtf8(etc()) + " (where the libraries in " +
                           PathToUtf8(lib()) + " lead), fingerprint: " + fingerprint + "\n");
  EXPECT_EQ(built.err, note);
  EXPECT_TRUE(Linked());

  // A key of one's own elsewhere is no one else's business.
  const CliRun own = RunProgram(program(), {"keygen", "--key", PathToUtf8(elsewhere / "own")});
  ASSERT_EQ(own.exit_status, 0) << own.err;
  EXPECT_TRUE(own.err.empty()) << own.err;
}

TEST_F(CliInstalledKeyTest, AKeySharedAsTheNoteSaysIsEveryUsersKey) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may run a program as another user";
  if (WhyNoOtherUser()) GTEST_SKIP() << *WhyNoOtherUser();
  const CliRun made = RunProgram(program(), {"keygen", "--force"});
  ASSERT_EQ(made.exit_status, 0) << made.err;
  const std::string fingerprint = made.out.substr(made.out.size() - 17, 16);

  // Before: the key is root's alone, and another user's programs say so.
  const CliRun refused = RunAsNobody(program(), {"encode"}, "abc\n");
  EXPECT_EQ(refused.exit_status, 1) << refused.err;
  EXPECT_NE(refused.err.find("cannot be read: Permission denied"), std::string::npos)
      << refused.err;
  EXPECT_TRUE(refused.out.empty());

  const std::string chmod = made.err.substr(made.err.find("chmod 644"));
  ASSERT_EQ(RunProgram("/bin/sh", {"-c", chmod}).exit_status, 0) << chmod;
  EXPECT_EQ(Fingerprint(RunAsNobody(program(), {"check"})), fingerprint);
  const CliRun encoded = RunAsNobody(program(), {"encode", "--quiet"}, "abc\n");
  EXPECT_EQ(encoded.exit_status, 0) << encoded.err;
  EXPECT_EQ(RunProgram(program(), {"decode"}, encoded.out).out, "abc\n");
}

}  // namespace
}  // namespace homofon::testing
