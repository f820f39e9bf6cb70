// SPDX-License-Identifier: GPL-3.0-or-later
// A hostile file in place of either library: every command that needs the
// key says which file is wrong and stops promptly, writing nothing.
#include <gtest/gtest.h>

#include "core/key/code_tables.h"
#include "core/key/key.h"
#include "core/text/utf8_path.h"
#include "tests/cli/cli_run.h"
#include "tests/support/hostile_files.h"
#include "tests/support/test_key.h"

namespace homofon::testing {
namespace {

namespace fs = std::filesystem;

TEST(CliHostileTest, EncodeAndDecodeRefuseAHostileLibraryAndNameIt) {
  Key key;
  FillTestKey(key.alphabet, key.code_table);
  for (const HostileCase& hostile : HostileCases()) {
    for (const std::string_view library : {kAlphabetLibraryName, kCodeLibraryName}) {
      SCOPED_TRACE(std::string(hostile.name) + " as " + std::string(library));
      const TemporaryDirectory dir;
      WriteTestKey(dir.Path(), key, fs::perms(0600));
      fs::remove(dir / library);
      ASSERT_TRUE(PlaceHostile(hostile.kind, dir / library));
      for (const char* command : {"encode", "decode"}) {
        const CliRun run = RunCli({command, "--key", PathToUtf8(dir.Path())}, "abc\n");
        EXPECT_EQ(run.exit_status, 1) << command << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << command;
        EXPECT_NE(run.err.find(std::string(library)), std::string::npos) << run.err;
      }
      const CliRun check = RunCli({"check", "--key", PathToUtf8(dir.Path())});
      EXPECT_EQ(check.exit_status, 1) << check.out << check.err;
    }
  }
}

}  // namespace
}  // namespace homofon::testing
