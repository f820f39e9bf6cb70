// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/subcommands.h"

#include <iostream>
#include <memory>
#include <string>

#include "cli/command_options.h"
#include "cli/command_support.h"
#include "cli/key_trust.h"
#include "core/key/key_check.h"
#include "core/key/key_text.h"
#include "core/platform/library_access.h"
#include "core/text/utf8_path.h"

namespace homofon::cli {

namespace {

// Filled while the command line is parsed and read by RunBuild afterwards. `force` has two
// effects: it lets a key with CheckKey problems through, and it is handed on to the write.
struct BuildOptions {
  std::string key;
  std::string key_file;
  bool force = false;
};

// Every check comes before WriteKey, so a refused key leaves the key directory as it was. The
// directory is tested first, before the key file is even read.
ExitStatus RunBuild(const BuildOptions& options) {
  if (const Expected<void> usable = CheckKeyDirectoryForWriting(KeyDirectory(options.key));
      !usable) {
    return ReportFailure(usable.error());
  }
  const Expected<std::string> bytes = ReadSmallFile(PathFromUtf8(options.key_file), "a key file");
  if (!bytes) return ReportFailure(bytes.error());
  const Expected<Key> parsed = ParseKeyText(*bytes);
  if (!parsed) {
    const Error& error = parsed.error();
    // The message takes the form file:number: cause, as in "key.txt:12: ...". The number comes
    // from error.where, which ParseKeyText must therefore set on each error it returns.
    return ReportFailure(
        {error.kind, options.key_file + ":" + std::to_string(*error.where) + ": " + error.message,
         error.where});
  }
  // What the libraries would give back is what check, the fingerprint and
  // every correspondent see, so an entry they would change is refused, even
  // with --force.
  if (const std::vector<KeyProblem> changed = CheckKeyReadsBack(*parsed); !changed.empty()) {
    // All the entries are reported before the command stops, so one run shows everything that has
    // to be changed.
    for (const KeyProblem& problem : changed) {
      ReportError(options.key_file + ":" + std::to_string(problem.entry.row) + ": " +
                  problem.description);
    }
    return ReportFailure({ErrorKind::kInput,
                          "nothing written: the libraries cannot hold these entries as they "
                          "are; change them in " +
                              options.key_file,
                          std::nullopt});
  }
  const std::vector<KeyProblem> problems = CheckKey(*parsed);
  // The problems are printed with --force as well; the flag only decides whether they stop the
  // build.
  for (const KeyProblem& problem : problems) ReportError(problem.description);
  if (!problems.empty() && !options.force) {
    return ReportFailure({ErrorKind::kKey,
                          "the key is not sound; nothing written (fix " + options.key_file +
                              ", or add --force to build it anyway)",
                          std::nullopt});
  }

  const std::filesystem::path directory = KeyDirectory(options.key);
  // The libraries may lead elsewhere than the directory named by the option, so the write goes to
  // the place KeyHome finds, while the closing report is given both paths.
  const Expected<std::filesystem::path> home = KeyHome(directory);
  if (!home) return ReportFailure(home.error());
  if (const Expected<void> written =
          WriteKey(*home, *parsed, ReportingKeyWrite(*home, options.force));
      !written) {
    return ReportFailure(written.error());
  }
  ReportKeyWritten("key", directory, *home, *parsed);
  return ExitStatus::kOk;
}

}  // namespace

void RegisterBuildCommand(CLI::App& app, ExitStatus& status) {
  // The options are shared because the callback runs during parsing, after this function has
  // returned; its copy of the pointer keeps them alive. `status` is held by reference, so it must
  // outlive the parsing.
  auto options = std::make_shared<BuildOptions>();
  CLI::App* command = app.add_subcommand(
      "build",
      std::string("Turn a key file (key text, as show prints it) into the two libraries in the "
                  "key directory, ") +
          kLibraryAccess + ". A key that check would reject is refused.");
  command->footer(kExitStatusFooter);
  AddKeyOption(*command, options->key);
  command->add_option("KEYFILE", options->key_file, "The key text, UTF-8, at most 1 MB")
      ->required()
      ->check(NotEmpty());
  command->add_flag("--force", options->force,
                    "Build even a key that check would reject, and replace libraries already "
                    "in the key directory");
  command->callback([&status, options] { status = RunBuild(*options); });
}

}  // namespace homofon::cli
