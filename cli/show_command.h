#pragma once

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"

namespace homofon::cli {

// show: the key as the window loads it, in key text, ready for build.
void RegisterShowCommand(CLI::App& app, ExitStatus& status);

}  // namespace homofon::cli
