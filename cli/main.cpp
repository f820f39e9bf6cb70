#include <exception>

#include <CLI/CLI.hpp>

#include "cli/build_command.h"
#include "cli/check_command.h"
#include "cli/cipher_pipe.h"
#include "cli/exit_status.h"
#include "cli/keygen_command.h"
#include "cli/messages.h"
#include "cli/show_command.h"

int main(int argc, char** argv) {
  using homofon::cli::ExitStatus;
  CLI::App app{
      "Homophonic substitution on the command line, with the window's key libraries "
      "(AlfabetDLL.dll and ListaKodowDL.dll), and keys of one's own.",
      "homofon-cli"};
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
