#pragma once

#include <CLI/CLI.hpp>

#include "cli/exit_status.h"

namespace homofon::cli {

// encode and decode: standard input to standard output through a fresh run of
// the cipher, so the first encode of a text is the same as in a freshly
// started window.
void RegisterEncodeCommand(CLI::App& app, ExitStatus& status);
void RegisterDecodeCommand(CLI::App& app, ExitStatus& status);

}  // namespace homofon::cli
