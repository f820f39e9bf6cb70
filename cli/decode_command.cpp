#include <memory>
#include <string>

#include "cli/cipher_filter.h"
#include "cli/subcommands.h"

namespace homofon::cli {

void RegisterDecodeCommand(CLI::App& app, ExitStatus& status) {
  auto key_option = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "decode",
      "Decode UTF-8 text from standard input to standard output, each line on its own. "
      "Lines may end with CR LF, LF or CR; every output line ends with LF.");
  command->footer(kExitStatusFooter);
  AddKeyOption(*command, *key_option);
  command->callback(
      [&status, key_option] { status = RunCipherFilter(Direction::kDecode, *key_option); });
}

}  // namespace homofon::cli
