// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_options.h"

#include <charconv>
#include <memory>

namespace homofon::cli {

const CLI::Validator& NotEmpty() {
  static const CLI::Validator validator(
      [](std::string& value) {
        return value.empty() ? std::string("must not be empty") : std::string();
      },
      "", "NOT_EMPTY");
  return validator;
}

namespace {

// The name of the positional argument that keeps "--" with its command.
constexpr const char* kKeepsDoubleDash = "FILE_AFTER_FILES";

class Formatter final : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App* app, std::string name) const override {
    std::string usage = CLI::Formatter::make_usage(app, std::move(name));
    // The usage line lists every positional argument, hidden or not; a
    // hidden one shows as "[]".
    if (app->get_option_no_throw(kKeepsDoubleDash) != nullptr) {
      if (const std::size_t at = usage.find(" []"); at != std::string::npos) usage.erase(at, 3);
    }
    return usage;
  }
};

}  // namespace

std::shared_ptr<CLI::Formatter> HelpFormatter() { return std::make_shared<Formatter>(); }

void AddKeyOption(CLI::App& command, std::string& directory) {
  command
      .add_option("--key", directory,
                  "Directory of the two key libraries (default: the directory of this "
                  "program's real file, where the window finds its key)")
      ->type_name("DIR")
      ->check(NotEmpty());
}

void AddInputFiles(CLI::App& command, std::vector<std::string>& files, const std::string& note) {
  command.add_option("FILE", files,
                     "Input files, read in turn" + (note.empty() ? "" : " (" + note + ")") +
                         "; - or none: standard input. After --, every argument is a file, "
                         "even one that begins with -");
  // The parser hands "--" back to the program's own parser once every
  // positional argument has what it needs, so that "a.txt -- -x.txt" would
  // lose its second file; one that never fills keeps "--" with this command.
  // FILE takes every file first, so nothing ever reaches it.
  command.add_option(kKeepsDoubleDash, "")->expected(1)->group("");
}

void AddOutputOption(CLI::App& command, std::string& output) {
  command
      .add_option("-o,--output", output,
                  "Write to OUT, replacing it only when the whole command succeeds "
                  "(default: standard output)")
      ->type_name("OUT")
      ->check(NotEmpty());
}

void AddQuietFlag(CLI::App& command, bool& quiet, const std::string& help) {
  command.add_flag("-q,--quiet", quiet, help);
}

WholeNumber ParseWholeNumber(const std::string& text, std::uint64_t least, std::uint64_t most) {
  WholeNumber number;
  const auto out_of_range = [&] {
    return "'" + text + "' is not a whole number from " + std::to_string(least) + " to " +
           std::to_string(most);
  };
  const bool digits_only =
      !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (!digits_only) {
    number.problem = out_of_range();
    return number;
  }
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number.value);
  if (error != std::errc() || end != text.data() + text.size() || number.value < least ||
      number.value > most) {
    number.problem = out_of_range();
  }
  return number;
}

CLI::Option* AddWholeNumberOption(CLI::App& command, const std::string& name, std::uint64_t& value,
                                  std::uint64_t least, std::uint64_t most,
                                  const std::string& help) {
  // Taken as text: the parser's own conversion wraps a minus sign round and
  // clamps a number too large for its type without a word.
  const CLI::Validator range(
      [least, most](std::string& text) { return ParseWholeNumber(text, least, most).problem; }, "",
      "WHOLE_NUMBER");
  CLI::Option* option = command
                            .add_option_function<std::string>(
                                name,
                                [&value, least, most](const std::string& text) {
                                  value = ParseWholeNumber(text, least, most).value;
                                },
                                help)
                            ->type_name("N")
                            ->check(range);
  // A default outside the range stands for something else, which the help
  // says in words.
  if (value >= least && value <= most) option->default_str(std::to_string(value));
  return option;
}

}  // namespace homofon::cli
