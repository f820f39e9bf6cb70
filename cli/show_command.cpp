// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/subcommands.h"

#include <memory>
#include <string>

#include "cli/command_options.h"
#include "cli/key_trust.h"
#include "core/key/key.h"
#include "core/key/key_text.h"

namespace homofon::cli {

namespace {

// Loads a key from its directory and writes it out as key text. The option parser fills these two
// strings, and the command's callback then checks the directory, reads the key, judges the reading
// and only after that opens the output, so a key that is refused leaves the output unopened. A
// failure at any step is reported and decides the exit status.
struct ShowOptions {
  std::string key;
  std::string output;
};

ExitStatus RunShow(const ShowOptions& options) {
  const std::filesystem::path directory = KeyDirectory(options.key);
  if (const Expected<void> usable = CheckKeyDirectoryForReading(directory); !usable) {
    return ReportFailure(usable.error());
  }
  const KeyReading reading = ReadKey(directory);
  if (const Expected<void> judged = JudgeKeyForUse(directory, reading); !judged) {
    return ReportFailure(judged.error());
  }
  // Key text is the key itself: a file of it is for its owner's eyes alone,
  // whatever the umask would let others see.
  Expected<CommandOutput> output = OpenCommandOutput(options.output, OutputReaders::kOwnerOnly);
  if (!output) return ReportFailure(output.error());
  DescriptorSink sink(output->Descriptor());
  sink.Write(FormatKeyText(reading.key));
  if (const std::optional<Error> failure = output->Finish(sink)) return ReportFailure(*failure);
  return ExitStatus::kOk;
}

}  // namespace

void RegisterShowCommand(CLI::App& app, ExitStatus& status) {
  // Shared with the callback, which runs after this function has returned. status is captured by
  // reference, so the caller's variable must live until the command line has been parsed.
  auto options = std::make_shared<ShowOptions>();
  CLI::App* command = app.add_subcommand(
      "show",
      "Print the key as loaded, one line per symbol row: the symbol and its three codes, "
      "separated by tabs. The output is secret for a key of your own: -o OUT writes it to a "
      "file that only its owner may read (mode 0600). build turns it back into the libraries.");
  command->footer(kExitStatusFooter);
  AddKeyOption(*command, options->key);
  AddOutputOption(*command, options->output);
  command->callback([&status, options] { status = RunShow(*options); });
}

}  // namespace homofon::cli
