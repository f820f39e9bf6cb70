#include "cli/homofon_cli.h"

#include <exception>

#include <CLI/CLI.hpp>

#include "cli/command_support.h"
#include "cli/subcommands.h"

namespace homofon::cli {

int RunHomofonCli(int argc, const char* const* argv) {
  CLI::App app{
      "Homophonic substitution on the command line, with the window's key libraries "
      "(AlfabetDLL.dll and ListaKodowDL.dll), and keys of one's own.",
      "homofon-cli"};
  app.set_version_flag("--version", "homofon-cli " HOMOFON_VERSION);
  // Every command's options on one page: the manual page is made from it.
  app.set_help_all_flag("--help-all", "Print the help of every command and exit");
  app.require_subcommand(1);
  app.footer(kExitStatusFooter);

  ExitStatus status = ExitStatus::kOk;
  RegisterEncodeCommand(app, status);
  RegisterDecodeCommand(app, status);
  RegisterShowCommand(app, status);
  RegisterCheckCommand(app, status);
  RegisterKeygenCommand(app, status);
  RegisterBuildCommand(app, status);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help is a success; every other complaint of the parser is a usage error.
    return app.exit(error) == 0 ? 0 : static_cast<int>(ExitStatus::kBadInput);
  } catch (const std::exception& error) {
    ReportError(error.what());
    return static_cast<int>(ExitStatus::kKeyProblem);
  }
  return static_cast<int>(status);
}

}  // namespace homofon::cli
