// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/homofon_cli.h"
#include "core/platform/standard_streams.h"

int main(int argc, char** argv) {
  // Declared first so that it exists throughout the run and is destroyed after it.
  const homofon::StandardStreams streams;
  return homofon::cli::RunHomofonCli(argc, argv);
}
