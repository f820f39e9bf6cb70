#pragma once

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"

namespace homofon::cli {

// build KEYFILE: key text, as show prints it, into the two libraries.
void RegisterBuildCommand(CLI::App& app, ExitStatus& status);

}  // namespace homofon::cli
