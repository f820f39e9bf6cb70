#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

// What every subcommand of homofon-cli shares: its exit statuses, how it
// reports, the --key option and reading its input.
namespace homofon::cli {

// Scripts tell a key that needs attention from input that needs fixing.
enum class ExitStatus : int {
  kOk = 0,
  kKeyProblem = 1,  // a library missing or unsound, a refused overwrite, a failure
  kBadInput = 2,    // invalid UTF-8, a malformed key or alphabet file, bad arguments
};

inline constexpr const char* kExitStatusFooter =
    "Exit status:\n"
    "  0  done (check: the key is sound)\n"
    "  1  a key problem: a library missing, unreadable or malformed, an unsound key,\n"
    "     existing libraries not replaced without --force, a file that could not be\n"
    "     written, or another failure\n"
    "  2  bad input or usage: invalid UTF-8, a malformed key or alphabet file, bad arguments";

// One line on standard error, prefixed with the program's name so that it
// stands out among the lines of a script.
void ReportError(std::string_view line);

// Adds --key DIR to `command`; `directory` stays empty when it is not given.
void AddKeyOption(CLI::App& command, std::string& directory);

// The directory named by --key, or without it the one the window reads: the
// directory of the program's real file (empty when the system cannot say).
std::filesystem::path KeyDirectory(const std::string& option);

// A whole input as bytes, unchanged: line breaks and encodings are the
// caller's business. On failure it reports the cause on standard error and
// give nothing.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

}  // namespace homofon::cli
