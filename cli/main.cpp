#include <exception>

#include <CLI/CLI.hpp>

#include "build_command.h"
#include "check_command.h"
#include "cipher_pipe.h"
#include "exit_status.h"
#include "keygen_command.h"
#include "messages.h"
#include "show_command.h"

int main(int argc, char** argv) {
  using homofon::cli::ExitStatus;
  CLI::App app{
      "Homophonic substitution on the command line, with the window's key libraries "
      "(AlfabetDLL.dll and ListaKodowDL.dll), and keys of one's own.",
      "homofon-cli"};
  app.set_version_flag("--version", "homofon-cli " HOMOFON_VERSION);
  // Every command's options on one page: the manual page is made from it.
  app.set_help_all_flag("--help-all", "Print the help of every command and exit");
  app.require_subcommand(1);
  app.footer(homofon::cli::kExitStatusFooter);

  ExitStatus status = ExitStatus::kOk;
  homofon::cli::RegisterEncodeCommand(app, status);
  homofon::cli::RegisterDecodeCommand(app, status);
  homofon::cli::RegisterShowCommand(app, status);
  homofon::cli::RegisterCheckCommand(app, status);
  homofon::cli::RegisterKeygenCommand(app, status);
  homofon::cli::RegisterBuildCommand(app, status);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help is a success; every other complaint of the parser is a usage error.
    return app.exit(error) == 0 ? 0 : static_cast<int>(ExitStatus::kBadInput);
  } catch (const std::exception& error) {
    homofon::cli::ReportError(error.what());
    return static_cast<int>(ExitStatus::kKeyProblem);
  }
  return static_cast<int>(status);
}
