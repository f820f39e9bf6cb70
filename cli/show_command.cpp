// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/subcommands.h"

#include <iostream>
#include <memory>
#include <string>

#include "cli/key_trust.h"
#include "core/key/key.h"
#include "core/key/key_text.h"

namespace homofon::cli {

namespace {

ExitStatus RunShow(const std::string& key_option) {
  const std::filesystem::path directory = KeyDirectory(key_option);
  if (const Expected<void> usable = CheckKeyDirectoryForReading(directory); !usable) {
    return ReportFailure(usable.error());
  }
  const KeyReading reading = ReadKey(directory);
  if (const Expected<void> judged = JudgeKeyForUse(directory, reading); !judged) {
    return ReportFailure(judged.error());
  }
  std::cout << FormatKeyText(reading.key);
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
