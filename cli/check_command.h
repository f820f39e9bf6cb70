#pragma once

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"

namespace homofon::cli {

// check: reads the key as the window would, names every problem and prints
// the key's fingerprint.
void RegisterCheckCommand(CLI::App& app, ExitStatus& status);

}  // namespace homofon::cli
