// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_support.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "core/platform/program_directory.h"
#include "core/platform/shell_word.h"
#include "core/text/utf8_path.h"

namespace homofon::cli {

std::string CountOf(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

void ReportError(std::string_view line) { std::cerr << "homofon-cli: " << line << '\n'; }

ExitStatus ExitStatusFor(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kUsage:
    case ErrorKind::kInput:
      return ExitStatus::kBadInput;
    case ErrorKind::kKey:
    case ErrorKind::kMissing:
    case ErrorKind::kOutput:
    case ErrorKind::kSystem:
      break;
  }
  return ExitStatus::kKeyOrOutputProblem;
}

ExitStatus ReportFailure(const Error& error) {
  ReportError(error.message);
  return ExitStatusFor(error.kind);
}

namespace {

Error CannotWrite(const std::string& name, const Error& failure) {
  return {failure.kind, "cannot write " + name + ": " + failure.message, std::nullopt};
}

}  // namespace

Error CommandOutput::WriteFailure(const Error& failure) const { return CannotWrite(name, failure); }

Expected<void> CommandOutput::Commit() {
  if (!file) return {};
  if (Expected<void> committed = file->Commit(); !committed) {
    return tl::unexpected<Error>(WriteFailure(committed.error()));
  }
  return {};
}

std::optional<Error> CommandOutput::Finish(const DescriptorSink& sink) {
  if (sink.ReaderGone()) return std::nullopt;
  if (const std::optional<Error>& failure = sink.Failure()) return WriteFailure(*failure);
  if (Expected<void> committed = Commit(); !committed) return committed.error();
  return std::nullopt;
}

Expected<CommandOutput> OpenCommandOutput(const std::string& output, OutputReaders readers) {
  if (output.empty()) return CommandOutput{"standard output", std::nullopt};
  Expected<ReplacementFile> file = ReplacementFile::Create(PathFromUtf8(output), readers);
  if (!file) return tl::unexpected<Error>(CannotWrite(output, file.error()));
  return CommandOutput{output, std::move(*file)};
}

namespace {

tl::unexpected<Error> NotADirectory(const std::filesystem::path& directory) {
  return Fail(ErrorKind::kUsage, PathToUtf8(directory) +
                                     " is not a directory; --key names the directory that "
                                     "holds the two key libraries");
}

// Without --key the key is the one beside the program's real file, and a
// program that cannot tell where that is looks for a key nowhere else.
tl::unexpected<Error> NoProgramDirectory() {
  return Fail(ErrorKind::kMissing,
              "cannot tell which directory homofon-cli's own file is in (the system does not "
              "say), and without --key the key is read and written there alone: name the key's "
              "directory with --key DIR");
}

}  // namespace

Expected<void> CheckKeyDirectoryForReading(const std::filesystem::path& directory) {
  if (directory.empty()) return NoProgramDirectory();
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(directory, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    return Fail(ErrorKind::kMissing, "the key directory " + PathToUtf8(directory) +
                                         " does not exist; homofon-cli keygen --key " +
                                         ShellWord(PathToUtf8(directory)) + " makes a key there");
  }
  if (error) {
    // Another user's program in a folder only its owner may enter (a
    // checkout in /root) meets this without --key: the way on is another key.
    const std::string way_on = error == std::errc::permission_denied
                                   ? " (this user may not look into it; name a key directory "
                                     "that this user may read with --key DIR)"
                                   : "";
    return Fail(ErrorKind::kSystem, "cannot use the key directory " + PathToUtf8(directory) + ": " +
                                        error.message() + way_on);
  }
  if (status.type() != std::filesystem::file_type::directory) return NotADirectory(directory);
  return {};
}

Expected<void> CheckKeyDirectoryForWriting(const std::filesystem::path& directory) {
  if (directory.empty()) return NoProgramDirectory();
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(directory, error);
  // A directory that cannot be looked at is left to the write, which names
  // the system's reason.
  if (status.type() == std::filesystem::file_type::not_found ||
      status.type() == std::filesystem::file_type::directory || error) {
    return {};
  }
  return NotADirectory(directory);
}

Expected<void> FinishStandardOutput() {
  // Commands leave the flushing to this point, so that the reason is known
  // here; a write that failed earlier (more than a buffer of output) left it
  // in errno, unless something else has failed since.
  const bool failed_earlier = std::ferror(stdout) || !std::cout.good();
  const int earlier_error = errno;
  errno = 0;
  std::cout.flush();
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno != 0 ? errno : failed_earlier ? earlier_error : 0;
  if (flushed && !std::ferror(stdout) && std::cout.good()) return {};
  std::clearerr(stdout);
  std::cout.clear();
  if (error == EPIPE) return {};
  return Fail(ErrorKind::kOutput, std::string("cannot write standard output: ") +
                                      (error != 0 ? std::strerror(error) : "a write failed"));
}

std::filesystem::path KeyDirectory(const std::string& option) {
  return option.empty() ? ProgramDirectory() : PathFromUtf8(option);
}

Expected<std::string> ReadSmallFile(const std::filesystem::path& file, std::string_view what) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    return Fail(ErrorKind::kInput, "cannot read " + PathToUtf8(file) + ": it is a directory");
  }
  // A file stream opens the path by its native name (UTF-16 on Windows), where
  // fopen would take it through the locale's narrow encoding.
  std::ifstream stream(file, std::ios::binary);
  if (!stream.is_open()) {
    return Fail(ErrorKind::kInput, "cannot read " + PathToUtf8(file) + ": " + std::strerror(errno));
  }
  // One byte more than allowed tells a file at the limit from a larger one,
  // and a device that never ends costs no more.
  std::string bytes(kMaxKeyFileSize + 1, '\0');
  stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const auto got = static_cast<std::size_t>(stream.gcount());
  if (stream.bad()) {
    return Fail(ErrorKind::kInput, "cannot read " + PathToUtf8(file) + ": " + std::strerror(errno));
  }
  if (got > kMaxKeyFileSize) {
    return Fail(ErrorKind::kInput,
                PathToUtf8(file) + ": not " + std::string(what) + ": larger than 1 MB");
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace homofon::cli
