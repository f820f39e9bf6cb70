// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/subcommands.h"

#include <iostream>
#include <memory>
#include <string>

#include "cli/command_options.h"
#include "cli/command_support.h"
#include "cli/key_material.h"
#include "cli/key_trust.h"
#include "core/key/key_material.h"
#include "core/key/key_text.h"
#include "core/platform/library_access.h"
#include "core/text/utf8_path.h"

namespace homofon::cli {

namespace {

struct KeygenOptions {
  std::string key;
  // Ten characters give 10 * 10 * 10 = 1000 possible three-character codes for the 282 needed.
  // Seven is the least that works: 7 cubed is 343, while 6 cubed is only 216.
  std::string code_chars = "0123456789";
  std::string alphabet_file;
  bool force = false;
};

ExitStatus RunKeygen(const KeygenOptions& options) {
  // Asked before the options are parsed and a key is drawn, so an unusable directory ends the
  // command with no key made.
  if (const Expected<void> usable = CheckKeyDirectoryForWriting(KeyDirectory(options.key));
      !usable) {
    return ReportFailure(usable.error());
  }
  // The parser does not know which option its text came from, so its message gets the option's
  // name in front while the error kind is kept.
  const Expected<Text> code_chars = ParseCodeChars(options.code_chars);
  if (!code_chars) {
    return ReportFailure(
        {code_chars.error().kind, "--code-chars: " + code_chars.error().message, std::nullopt});
  }
  const Expected<Alphabet> alphabet = AlphabetFromOption(options.alphabet_file);
  if (!alphabet) return ReportFailure(alphabet.error());
  Key key;
  key.alphabet = *alphabet;
  SystemRandom random;
  // `*code_chars` has been checked by now, so the draw works from a parsed set of characters.
  key.code_table = DrawCodeTable(*code_chars, random);

  const std::filesystem::path directory = KeyDirectory(options.key);
  // The key is written into `home`, not `directory`; ReportKeyWritten takes both, since it also
  // says where linked libraries lead.
  const Expected<std::filesystem::path> home = KeyHome(directory);
  if (!home) return ReportFailure(home.error());
  if (const Expected<void> written = WriteKey(*home, key, ReportingKeyWrite(*home, options.force));
      !written) {
    return ReportFailure(written.error());
  }
  ReportKeyWritten("new key", directory, *home, key);
  return ExitStatus::kOk;
}

}  // namespace

void RegisterKeygenCommand(CLI::App& app, ExitStatus& status) {
  // CLI11 keeps references to these fields and fills them while parsing, after this function has
  // returned. The callback's copy of the shared pointer keeps them alive until then.
  auto options = std::make_shared<KeygenOptions>();
  CLI::App* command = app.add_subcommand(
      "keygen",
      std::string("Make a fresh secret key: 282 distinct three-character codes drawn from the "
                  "system's cryptographic generator, three for each symbol of the alphabet. "
                  "Writes both libraries into the key directory, creating it if needed, ") +
          kLibraryAccess + ", and prints the key's fingerprint.");
  command->footer(kExitStatusFooter);
  AddKeyOption(*command, options->key);
  command
      ->add_option("--code-chars", options->code_chars,
                   "The characters codes are made of: at least 7 distinct ones, no line break, not "
                   "U+FEFF")
      ->type_name("CHARS")
      ->capture_default_str();
  command
      ->add_option("--alphabet", options->alphabet_file,
                   "UTF-8 file of exactly 94 distinct symbols in row order. Line breaks are "
                   "ignored, every other character (spaces and tabs too) is a symbol. 'ascii' "
                   "names the printable ASCII characters ! to ~ (a file of that name: ./ascii). "
                   "Default: the default key's alphabet: the space, the digits, the Latin "
                   "letters, the Polish letters and . , ; : ! ? - ( ) \" ' / @")
      ->type_name("FILE|ascii")
      ->check(NotEmpty());
  command->add_flag("--force", options->force, "Replace libraries already in the key directory");
  // `status` is captured by reference, so the caller's variable must outlive the parse that runs
  // this callback; `options` is captured by value for its ownership.
  command->callback([&status, options] { status = RunKeygen(*options); });
}

}  // namespace homofon::cli
