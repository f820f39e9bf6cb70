// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error/error.h"
#include "core/platform/filter_files.h"
#include "core/platform/interrupt_request.h"
#include "core/platform/output_file.h"

// What every subcommand of homofon-cli shares: its exit statuses, how it
// reports, where it writes and the key directory it names.
namespace homofon::cli {

// Scripts tell a key or an output that needs attention from input that needs
// fixing. A failure gets its status from its kind alone, in ExitStatusFor;
// a command names a status itself only for success (and check for a key it
// found unsound, which is its answer, not a failure; attack for Ctrl+C).
enum class ExitStatus : int {
  kOk = 0,
  // A library missing or unsound, a refused overwrite, a key or output that
  // cannot be written, and any other failure.
  kKeyOrOutputProblem = 1,
  kBadInput = 2,  // invalid UTF-8, a malformed key or alphabet file, bad arguments
  // attack stopped by Ctrl+C, as a shell tells a command that SIGINT ended.
  kInterrupted = kInterruptedStatus,
};

// The exit status of a command that ends on a failure of `kind`: the one rule
// behind the table of kExitStatusFooter. Every failure of homofon-cli reaches
// its command as an Error and ends there in ReportFailure, which asks this.
ExitStatus ExitStatusFor(ErrorKind kind);

inline constexpr const char* kExitStatusFooter =
    "Exit status:\n"
    "  0  done (check: the key is sound), also when the reader of the output stopped early\n"
    "  1  a key or output problem: a library missing, unreadable, malformed or damaged,\n"
    "     libraries that look swapped or belong to different keys, an unsound key, a key\n"
    "     directory that does not exist, existing libraries not replaced without --force,\n"
    "     a key, standard output or OUT that could not be written, a language model\n"
    "     missing or damaged, or another failure\n"
    "  2  bad input or usage: invalid UTF-8, an input file that is missing or cannot be\n"
    "     read, a malformed key or alphabet file (or one over 1 MB), text that no key\n"
    "     could have made (attack), an unknown subcommand, an empty --key, --alphabet or\n"
    "     -o, a --key that is not a directory, bad arguments\n"
    "  130  attack stopped by Ctrl+C: the best reading so far went to standard error and\n"
    "     nothing to the output";

// "1 character", "2 characters": a count with the word in its number.
std::string CountOf(std::uint64_t count, std::string_view one, std::string_view many);

// One line on standard error, prefixed with the program's name so that it
// stands out among the lines of a script.
void ReportError(std::string_view line);

// How a command ends on a failure: reports `error`'s message as ReportError
// does and answers the exit status of its kind.
ExitStatus ReportFailure(const Error& error);

// Where a command writes: -o OUT, through a replacement file, or standard
// output; `name` is how messages call it.
struct CommandOutput {
  std::string name;
  std::optional<ReplacementFile> file;
  int Descriptor() const { return file ? file->Descriptor() : kStandardOutput; }

  // A failure to write here as the user reads it: "cannot write NAME: why",
  // of the failure's own kind.
  Error WriteFailure(const Error& failure) const;
  // The end of a command that succeeded: makes what was written OUT (see
  // ReplacementFile::Commit); nothing to do for standard output.
  Expected<void> Commit();

  // How a command ends that wrote everything through `sink` to here: a
  // reader that has gone is a quiet end, a write that failed is said, and
  // otherwise OUT is made. Nothing when it succeeded.
  std::optional<Error> Finish(const DescriptorSink& sink);
};

// Opens `output` (-o OUT; empty: standard output), for `readers` when it is
// a file. The error says that OUT cannot be written, and why.
Expected<CommandOutput> OpenCommandOutput(const std::string& output,
                                          OutputReaders readers = OutputReaders::kAsBefore);

// For the commands that read a key: the directory as a person would want it
// explained when it is not one. A path that is not a directory is kUsage,
// one that does not exist kMissing (with the keygen that makes a key there),
// one that cannot be looked at kSystem (with --key DIR as the way on when
// this user may not look). An empty path, KeyDirectory's answer for a
// program that cannot tell where it lives, is kMissing, and says so.
Expected<void> CheckKeyDirectoryForReading(const std::filesystem::path& directory);

// For the commands that write a key: a directory that is missing is made, but
// a path that names something else is kUsage, and an empty one kMissing, as
// for the readers.
Expected<void> CheckKeyDirectoryForWriting(const std::filesystem::path& directory);

// The end of every run: whatever went to standard output must have reached
// it. When it did not, the error (kOutput) says "cannot write standard
// output: <reason>". A reader that has gone (`| head`) wanted no more: that
// is no failure.
Expected<void> FinishStandardOutput();

// The directory named by --key, or without it the one the window reads: the
// directory of the program's real file (empty when the system cannot say).
std::filesystem::path KeyDirectory(const std::string& option);

// A key file or an alphabet file is small; more than this is not one, and is
// refused before it is read whole (a device that never ends included).
inline constexpr std::size_t kMaxKeyFileSize = std::size_t{1} << 20;

// The whole of `file` as bytes, unchanged (line breaks and encodings are the
// caller's business), at most kMaxKeyFileSize of them. A file that cannot be
// read is kInput with the cause; a larger one is kInput as "FILE: not `what`:
// larger than 1 MB".
Expected<std::string> ReadSmallFile(const std::filesystem::path& file, std::string_view what);

}  // namespace homofon::cli
