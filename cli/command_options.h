// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

// The options that several commands share, each added here alone, so that
// what one command accepts another cannot refuse, nor the other way round.
namespace homofon::cli {

// The parser's help, without the positional argument that AddInputFiles
// hides (it is no argument of anyone's); set on the program's parser before
// its commands are added, which take it from there.
std::shared_ptr<CLI::Formatter> HelpFormatter();

// Adds --key DIR to `command`; `directory` stays empty when it is not given.
// An empty DIR is a usage error: an unset variable in a script must not
// silently mean the installed key.
void AddKeyOption(CLI::App& command, std::string& directory);

// Adds FILE... to `command`: the inputs, read in turn; none, or "-", is
// standard input. Files whose names begin with "-" follow "--", after other
// files too. `note` is said after the usual words, when not empty.
void AddInputFiles(CLI::App& command, std::vector<std::string>& files, const std::string& note);

// Adds -o OUT to `command`; `output` stays empty for standard output. An
// empty OUT is a usage error, as for --key.
void AddOutputOption(CLI::App& command, std::string& output);

// Adds -q/--quiet to `command`, with what it keeps to itself in `help`.
void AddQuietFlag(CLI::App& command, bool& quiet, const std::string& help);

// Adds an option `name` that takes a whole number from `least` to `most`,
// written in decimal digits alone: a sign, a number past `most` (whatever
// its size) or an empty value is a usage error naming the range, never a
// number quietly taken in its place.
CLI::Option* AddWholeNumberOption(CLI::App& command, const std::string& name, std::uint64_t& value,
                                  std::uint64_t least, std::uint64_t most, const std::string& help);

// For options that name a file or directory: refuses an empty value.
const CLI::Validator& NotEmpty();

// The reading of AddWholeNumberOption: the number, or why `text` is none in
// [least, most].
struct WholeNumber {
  std::uint64_t value = 0;
  std::string problem;  // empty when `value` holds
};
WholeNumber ParseWholeNumber(const std::string& text, std::uint64_t least, std::uint64_t most);

}  // namespace homofon::cli
