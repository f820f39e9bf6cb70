#pragma once

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"

namespace homofon::cli {

// keygen: a fresh secret key from the system's cryptographic generator.
void RegisterKeygenCommand(CLI::App& app, ExitStatus& status);

}  // namespace homofon::cli
