#include "cli/check_command.h"

#include <iostream>
#include <memory>
#include <string>

#include "cli/key_fingerprint.h"
#include "cli/key_option.h"
#include "core/key_check.h"

namespace homofon::cli {

namespace {

ExitStatus RunCheck(const std::string& key_option) {
  const KeyDirectoryCheck check = CheckKeyDirectory(KeyDirectory(key_option));
  for (const KeyProblem& problem : check.problems) std::cout << problem.description << '\n';
  std::cout << "fingerprint: " << KeyFingerprint(check.key) << '\n';
  const std::size_t count = check.problems.size();
  if (count == 0) {
    std::cout << "the key is sound\n" << std::flush;
    return ExitStatus::kOk;
  }
  std::cout << "the key is not sound: " << count << (count == 1 ? " problem\n" : " problems\n")
            << std::flush;
  return ExitStatus::kKeyProblem;
}

}  // namespace

void RegisterCheckCommand(CLI::App& app, ExitStatus& status) {
  auto key_option = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "check",
      "Check the key as the window reads it: libraries that are missing, unreadable or "
      "malformed; empty entries; alphabet entries that are not one character; a symbol in two "
      "rows; codes that are not three characters or hold a line break; a code used twice. "
      "Prints the key's fingerprint (the first 16 hex digits of the SHA-256 of its key text), "
      "which two people can compare without showing the key.");
  command->footer(kExitStatusFooter);
  AddKeyOption(*command, *key_option);
  command->callback([&status, key_option] { status = RunCheck(*key_option); });
}

}  // namespace homofon::cli
