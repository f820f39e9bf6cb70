// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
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

#ifndef _WIN32
// Whether the process `pid` holds a file open in `directory` other than
// those named `apart_from`, a file without a name there included (the new
// file that -o makes on Linux has none).
bool HoldsFileIn(long pid, const std::filesystem::path& directory,
                 const std::vector<std::string>& apart_from = {});
#endif

// The built homofon-cli left running midway: its standard input is a pipe
// that the test holds open, so a command that reads it waits for more; its
// output and errors go to the null device. Ended outright when it goes.
class RunningCli {
 public:
  explicit RunningCli(const std::vector<std::string>& args);
  RunningCli(const RunningCli&) = delete;
  RunningCli& operator=(const RunningCli&) = delete;
  ~RunningCli();

  // Whether it has made the new file that is to replace an OUT in
  // `directory`: one it holds open there (POSIX, named or not), or a hidden
  // file there (Windows, whose open files cannot be listed).
  bool MadeNewFileIn(const std::filesystem::path& directory) const;
  // Ends it at once, with no chance to clean up (SIGKILL, TerminateProcess),
  // as the out-of-memory killer or a user's kill -9 would; returns when it
  // has ended.
  void KillOutright();

 private:
  std::intptr_t process_ = -1;
  std::intptr_t input_ = -1;  // the writing end of its standard input
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

}  // namespace homofon::testing
