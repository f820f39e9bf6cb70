// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_support.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "core/platform/program_directory.h"
#include "core/text/utf8_path.h"

namespace homofon::cli {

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

const CLI::Validator& NotEmpty() {
  static const CLI::Validator validator(
      [](std::string& value) {
        return value.empty() ? std::string("must not be empty") : std::string();
      },
      "", "NOT_EMPTY");
  return validator;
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

Expected<CommandOutput> OpenCommandOutput(const std::string& output) {
  if (output.empty()) return CommandOutput{"standard output", std::nullopt};
  Expected<ReplacementFile> file = ReplacementFile::Create(PathFromUtf8(output));
  if (!file) return tl::unexpected<Error>(CannotWrite(output, file.error()));
  return CommandOutput{output, std::move(*file)};
}

void AddKeyOption(CLI::App& command, std::string& directory) {
  command
      .add_option("--key", directory,
                  "Directory of the two key libraries (default: the directory of this "
                  "program's real file, where the window finds its key)")
      ->type_name("DIR")
      ->check(NotEmpty());
}

namespace {

tl::unexpected<Error> NotADirectory(const std::filesystem::path& directory) {
  return Fail(ErrorKind::kUsage, PathToUtf8(directory) +
                                     " is not a directory; --key names the directory that "
                                     "holds the two key libraries");
}

}  // namespace

Expected<void> CheckKeyDirectoryForReading(const std::filesystem::path& directory) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(directory, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    return Fail(ErrorKind::kMissing, "the key directory " + PathToUtf8(directory) +
                                         " does not exist; homofon-cli keygen --key " +
                                         PathToUtf8(directory) + " makes a key there");
  }
  if (error) {
    return Fail(ErrorKind::kSystem,
                "cannot use the key directory " + PathToUtf8(directory) + ": " + error.message());
  }
  if (status.type() != std::filesystem::file_type::directory) return NotADirectory(directory);
  return {};
}

Expected<void> CheckKeyDirectoryForWriting(const std::filesystem::path& directory) {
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
