// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/command_support.h"

namespace homofon::cli {

enum class Direction { kEncode, kDecode };

struct FilterOptions {
  Direction direction = Direction::kEncode;
  std::string key_option;           // --key, empty for the program's directory
  std::vector<std::string> inputs;  // files; "-" or none for standard input
  std::string output;               // -o, empty for standard output
  bool quiet = false;               // no report of what was left out, no progress
  bool strict = false;              // the first thing left out is an error
};

// encode and decode as a filter: one load of the key, refused when a library
// does not open, then each input in turn streamed through the cipher to the
// output as it is read, in bounded memory. Each input is a text of its own
// (its last line ends with it); the draws run on from one to the next, as
// from one "Koduj" to the next in the window.
ExitStatus RunCipherFilter(const FilterOptions& options);

// Adds the options that encode and decode share to `command`, and runs the
// filter in `direction` when it is chosen.
void AddFilterCommand(CLI::App& command, Direction direction, ExitStatus& status);

}  // namespace homofon::cli
