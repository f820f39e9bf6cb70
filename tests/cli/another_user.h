// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/temporary_directory.h"

// homofon-cli run as another user than the test's. The superuser may read and
// write anything, so a test of what the file system refuses runs the program
// as nobody; and nobody may not reach the build's own folder when the
// checkout lies where only its owner may go (a clone in /root). Such a run
// gets a copy of the program and of the default key, as the program reads its
// key beside its real file alone, in a folder that any user may enter.
namespace homofon::testing {

// The user and group that such runs take.
inline constexpr unsigned kNobody = 65534;

// Why runs as another user cannot be made here (no setpriv), or nothing when
// they can. A test that needs them skips with this reason.
std::optional<std::string> WhyNoOtherUser();

// A copy of the built homofon-cli with the default key's two libraries
// beside it, all readable by every user, in a folder that every user may
// enter; removed with the object.
class ProgramForAnyUser {
 public:
  ProgramForAnyUser();
  const std::filesystem::path& Program() const { return program_; }

 private:
  TemporaryDirectory folder_;
  std::filesystem::path program_;
};

// Runs `program` with `args` as the user and group nobody, with no other
// groups, `input` on its standard input.
CliRun RunAsNobody(const std::filesystem::path& program, const std::vector<std::string>& args,
                   std::string_view input = {});

}  // namespace homofon::testing
