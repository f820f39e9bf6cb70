#include <memory>
#include <string>

#include "cli/cipher_filter.h"
#include "cli/subcommands.h"

namespace homofon::cli {

void RegisterEncodeCommand(CLI::App& app, ExitStatus& status) {
  auto key_option = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "encode",
      "Encode UTF-8 text from standard input to standard output. Lines may end with CR LF, "
      "LF or CR; every output line ends with LF. Characters outside the alphabet are "
      "dropped.");
  command->footer(kExitStatusFooter);
  AddKeyOption(*command, *key_option);
  command->callback(
      [&status, key_option] { status = RunCipherFilter(Direction::kEncode, *key_option); });
}

}  // namespace homofon::cli
