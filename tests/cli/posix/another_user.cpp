// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli/another_user.h"

#include "core/key/code_tables.h"
#include "core/text/utf8_path.h"

namespace homofon::testing {

namespace fs = std::filesystem;

namespace {

// Starts programs under the id kNobody by way of setpriv. WhyNoOtherUser returns a reason when
// that tool is absent and nullopt when it is there. ProgramForAnyUser lays out a copy of the built
// program that other users can reach, and RunAsNobody hands a program to setpriv through
// RunProgram.
const fs::path kSetpriv = "/usr/bin/setpriv";

}  // namespace

std::optional<std::string> WhyNoOtherUser() {
  if (!fs::exists(kSetpriv)) return "no " + PathToUtf8(kSetpriv) + " to run as another user";
  return std::nullopt;
}

ProgramForAnyUser::ProgramForAnyUser() {
  constexpr fs::perms kAnyoneReads = fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::others_read;
  constexpr fs::perms kAnyoneRuns =
      kAnyoneReads | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  const fs::path built = CliPath();
  const fs::path folder = folder_ / "program";
  fs::create_directory(folder);
  // Another user needs execute permission on both directories to reach the program, so the outer
  // temporary one is opened up too.
  fs::permissions(folder_.Path(), kAnyoneRuns);
  fs::permissions(folder, kAnyoneRuns);
  program_ = folder / built.filename();
  fs::copy_file(built, program_);
  fs::permissions(program_, kAnyoneRuns);
  for (const std::string_view library : {kAlphabetLibraryName, kCodeLibraryName}) {
    fs::copy_file(built.parent_path() / library, folder / library);
    fs::permissions(folder / library, kAnyoneReads);
  }
}

CliRun RunAsNobody(const fs::path& program, const std::vector<std::string>& args,
                   std::string_view input) {
  const std::string id = std::to_string(kNobody);
  // setpriv reads its own options first, then the program and its arguments. Without
  // --clear-groups the child would keep the caller's supplementary groups.
  std::vector<std::string> as_nobody = {"--reuid=" + id, "--regid=" + id, "--clear-groups",
                                        PathToUtf8(program)};
  as_nobody.insert(as_nobody.end(), args.begin(), args.end());
  return RunProgram(kSetpriv, as_nobody, input);
}

}  // namespace homofon::testing
