// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/homofon_cli.h"

int main(int argc, char** argv) { return homofon::cli::RunHomofonCli(argc, argv); }
