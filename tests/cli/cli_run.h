// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temporary_directory.h"

namespace homofon::testing {

// What one run of the built homofon-cli did.
struct CliRun {
  int exit_status = -1;  // -1 when it did not exit normally (a crash)
  std::string out;
  std::string err;
};

// Runs `program` (default: the built homofon-cli) with `args`, `input` on its
// standard input; its output goes through files, so no pipe can fill up.
CliRun RunCli(const std::vector<std::string>& args, std::string_view input = {});
CliRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                  std::string_view input = {});

// As RunCli, with standard output going to `output` (a device such as
// /dev/full included); `out` of the result stays empty.
CliRun RunCliWithOutput(const std::filesystem::path& output, const std::vector<std::string>& args,
                        std::string_view input = {});

// As RunCli, with standard output a pipe whose reader has already gone, as
// after `| head` has read its fill; `out` of the result stays empty.
CliRun RunCliReaderGone(const std::vector<std::string>& args, std::string_view input = {});

std::filesystem::path CliPath();

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

}  // namespace homofon::testing
