// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cipher_filter.h"
#include "cli/subcommands.h"

namespace homofon::cli {

void RegisterEncodeCommand(CLI::App& app, ExitStatus& status) {
  CLI::App* command = app.add_subcommand(
      "encode",
      "Encode UTF-8 text from the files given, or standard input, to standard output or OUT, "
      "as it is read. Lines may end with CR LF, LF, CR, U+2028 or U+2029; every output line ends "
      "with LF. "
      "Characters outside the alphabet are dropped, and counted on standard error.");
  AddFilterCommand(*command, Direction::kEncode, status);
}

}  // namespace homofon::cli
