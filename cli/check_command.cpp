// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/subcommands.h"

#include <iostream>
#include <memory>
#include <string>

#include "cli/command_options.h"
#include "cli/key_trust.h"
#include "core/key/key_check.h"
#include "core/key/key_store.h"
#include "core/key/key_text.h"

namespace homofon::cli {

namespace {

ExitStatus RunCheck(const std::string& key_option) {
  const std::filesystem::path directory = KeyDirectory(key_option);
  if (const Expected<void> usable = CheckKeyDirectoryForReading(directory); !usable) {
    return ReportFailure(usable.error());
  }
  const KeyReading reading = ReadKey(directory);
  const std::vector<KeyProblem> problems = CheckKeyReading(directory, reading);
  for (const KeyProblem& problem : problems) std::cout << problem.description << '\n';
  for (const std::string& note : NoteKeyFindings(directory, reading.findings)) {
    std::cout << "note: " << note << '\n';
  }
  // Not a fault of the key, but a sign that a write was cut short here, and
  // perhaps the only copy of a library.
  // They lie where the pair was written: where the libraries lead.
  const Expected<std::filesystem::path> home = KeyHome(directory);
  for (const Leftover& leftover : FindLeftovers(home ? *home : directory)) {
    std::cout << "note: " << LeftoverNote(leftover) << '\n';
  }
  // A key read in part has no fingerprint to compare with anyone's.
  if (ReadWhole(reading.findings)) {
    std::cout << "fingerprint: " << KeyFingerprint(reading.key) << '\n';
  } else {
    std::cout << "no fingerprint: the key could not be read whole\n";
  }
  const std::size_t count = problems.size();
  if (count == 0) {
    std::cout << "the key is sound\n";
    std::cout << "a key like this is read without it from about 600 characters of Polish or 300 "
                 "of English: use a fresh key per message beyond that (README: \"How strong is "
                 "a key?\")\n";
    return ExitStatus::kOk;
  }
  std::cout << "the key is not sound: " << count << (count == 1 ? " problem\n" : " problems\n")
            << NextStep(directory, problems, /*from_check=*/true) << '\n';
  // An unsound key is check's answer, not a failure of the command.
  return ExitStatus::kKeyOrOutputProblem;
}

}  // namespace

void RegisterCheckCommand(CLI::App& app, ExitStatus& status) {
  auto key_option = std::make_shared<std::string>();
  CLI::App* command = app.add_subcommand(
      "check",
      "Check the key as the window reads it: libraries that are missing, unreadable, "
      "malformed or damaged, that look swapped, that belong to different keys or that changed "
      "since they were written; empty entries; alphabet entries that are not one character; a "
      "symbol in two "
      "rows; codes that are not three characters or hold a line break; a code used twice; "
      "U+FEFF in a symbol or a code (a reader drops it as a byte-order mark). "
      "Prints the key's fingerprint (the first 16 hex digits of the SHA-256 of its key text), "
      "which two people can compare without showing the key.");
  command->footer(kExitStatusFooter);
  AddKeyOption(*command, *key_option);
  command->callback([&status, key_option] { status = RunCheck(*key_option); });
}

}  // namespace homofon::cli
