// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <CLI/CLI.hpp>

#include "cli/command_support.h"

// Each subcommand adds itself to the program's parser; when it runs, it sets
// `status`.
namespace homofon::cli {

// encode and decode: files or standard input to standard output or a file,
// streamed through a fresh run of the cipher, so the first encode of a text is
// the same as in a freshly started window.
void RegisterEncodeCommand(CLI::App& app, ExitStatus& status);
void RegisterDecodeCommand(CLI::App& app, ExitStatus& status);
// show: the key as the window loads it, in key text, ready for build.
void RegisterShowCommand(CLI::App& app, ExitStatus& status);
// check: reads the key as the window would, names every problem and prints
// the key's fingerprint.
void RegisterCheckCommand(CLI::App& app, ExitStatus& status);
// keygen: a fresh secret key from the system's cryptographic generator.
void RegisterKeygenCommand(CLI::App& app, ExitStatus& status);
// build KEYFILE: key text, as show prints it, into the two libraries.
void RegisterBuildCommand(CLI::App& app, ExitStatus& status);
// attack: reads encoded text without its key, with a language model.
void RegisterAttackCommand(CLI::App& app, ExitStatus& status);
// model build, show, list: the attack's models, built from any text.
void RegisterModelCommand(CLI::App& app, ExitStatus& status);
// stats: what a cipher's symbols say of it before any attack.
void RegisterStatsCommand(CLI::App& app, ExitStatus& status);

}  // namespace homofon::cli
