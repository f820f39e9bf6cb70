#include "cli/subcommands.h"

#include <iostream>
#include <memory>
#include <string>

#include "core/key.h"
#include "core/key_check.h"

namespace homofon::cli {

namespace {

ExitStatus RunShow(const std::string& key_option) {
  const std::filesystem::path directory = KeyDirectory(key_option);
  const KeyReading reading = ReadKey(directory);
  const std::vector<KeyProblem> problems = CheckKeyFindings(directory, reading.findings);
  for (const KeyProblem& problem : problems) ReportError(problem.description);
  if (!problems.empty()) return ExitStatus::kKeyProblem;
  std::cout << FormatKeyText(reading.key) << std::flush;
  return ExitStatus::kOk;
}

}  // namespace

void RegisterShowCommand(CLI::App& app, ExitStatus& status) {
  auto key_option = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "show",
      "Print the key as loaded, one line per symbol row: the symbol and its three codes, "
      "separated by tabs. The output is secret for a key of your own; build turns it back into "
      "the libraries.");
  command->footer(kExitStatusFooter);
  AddKeyOption(*command, *key_option);
  command->callback([&status, key_option] { status = RunShow(*key_option); });
}

}  // namespace homofon::cli
