// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// homofon-cli as a function, so that tests run it in-process as well as
// through the built program.
namespace homofon::cli {

// Parses `argv` (argv[0] is the program's name) and runs the subcommand it
// names; returns the exit status.
int RunHomofonCli(int argc, const char* const* argv);

}  // namespace homofon::cli
