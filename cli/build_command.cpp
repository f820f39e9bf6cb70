#include "cli/build_command.h"

#include <iostream>
#include <memory>
#include <string>

#include "cli/byte_input.h"
#include "cli/key_fingerprint.h"
#include "cli/key_option.h"
#include "cli/key_output.h"
#include "cli/messages.h"
#include "core/key_check.h"

namespace homofon::cli {

namespace {

struct BuildOptions {
  std::string key;
  std::string key_file;
  bool force = false;
};

ExitStatus RunBuild(const BuildOptions& options) {
  const std::optional<std::string> bytes = ReadWholeFile(options.key_file);
  if (!bytes) return ExitStatus::kBadInput;
  const KeyParseResult parsed = ParseKeyText(*bytes);
  if (!parsed.ok) {
    ReportError(options.key_file + ":" + std::to_string(parsed.error_line) + ": " + parsed.error);
    return ExitStatus::kBadInput;
  }
  const std::vector<KeyProblem> problems = CheckKey(parsed.key);
  for (const KeyProblem& problem : problems) ReportError(problem.description);
  if (!problems.empty() && !options.force) {
    ReportError("the key is not sound; nothing written (--force builds it anyway)");
    return ExitStatus::kKeyProblem;
  }

  const std::filesystem::path directory = KeyDirectory(options.key);
  if (const ExitStatus written = WriteKey(directory, parsed.key, options.force);
      written != ExitStatus::kOk) {
    return written;
  }
  std::cout << "key written to " << directory.string()
            << ", fingerprint: " << KeyFingerprint(parsed.key) << '\n'
            << std::flush;
  return ExitStatus::kOk;
}

}  // namespace

void RegisterBuildCommand(CLI::App& app, ExitStatus& status) {
  auto options = std::make_shared<BuildOptions>();
  CLI::App* command = app.add_subcommand(
      "build",
      "Turn a key file (key text, as show prints it) into the two libraries in the key "
      "directory (mode 0600). A key that check would reject is refused.");
  command->footer(kExitStatusFooter);
  AddKeyOption(*command, options->key);
  command->add_option("KEYFILE", options->key_file, "The key text, UTF-8")->required();
  command->add_flag("--force", options->force,
                    "Build even a key that check would reject, and replace libraries already "
                    "in the key directory");
  command->callback([&status, options] { status = RunBuild(*options); });
}

}  // namespace homofon::cli
