// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <utility>
#include <string>
#include <vector>

// What every bench reads from its command line: its own options, each of
// which may also come from the environment, and --help. A bench runs for
// minutes, so a flag it does not know is refused rather than ignored, and a
// bench built in one place can be pointed at files in another.
namespace homofon::bench {

class BenchArguments {
 public:
  // `usage` follows the program's name on the usage line ("[options]");
  // `about` is the paragraph under it.
  BenchArguments(std::string usage, std::string about);

  // "--NAME VALUE" or "--NAME=VALUE"; without it the variable `environment`
  // when it is set and not empty (an empty name: none); else `fallback`. The
  // value lands in `*value` at Parse.
  void AddOption(std::string name, std::string environment, std::string fallback, std::string help,
                 std::string* value);
  // Arguments that begin with `prefix` are left in argv for another reader
  // (Google Benchmark's "--benchmark_"); `help` says so under --help.
  void PassThrough(std::string prefix, std::string help);
  // Arguments that are not options, at most `most` of them, land in
  // `*values` in order; `name` and `help` describe them.
  void AddPositional(std::string name, std::string help, std::size_t most,
                     std::vector<std::string>* values);

  // The name that messages and the usage line give, as Parse(argc, argv)
  // takes it from argv[0].
  void SetProgramName(std::string name) { program_ = std::move(name); }

  // Reads the arguments after the program's name. Nothing when the bench is
  // to run; otherwise the status it is to end with: 0 after --help (or -h),
  // which printed the usage to standard output, 2 after a refusal, which
  // said why on standard error.
  std::optional<int> Parse(const std::vector<std::string>& arguments);
  // The same on main's own arguments; what PassThrough kept stays in argv,
  // after the program's name, and *argc is their count.
  std::optional<int> Parse(int* argc, char** argv);

  // The usage text that --help prints.
  std::string Usage(const std::string& program) const;

 private:
  struct Option {
    std::string name;
    std::string environment;
    std::string fallback;
    std::string help;
    std::string* value;
  };

  std::optional<int> Refuse(const std::string& why) const;

  std::string program_ = "bench";
  std::string usage_;
  std::string about_;
  std::vector<Option> options_;
  std::vector<std::pair<std::string, std::string>> pass_through_;
  std::string positional_name_;
  std::string positional_help_;
  std::size_t positional_most_ = 0;
  std::vector<std::string>* positional_ = nullptr;
  std::vector<std::string> kept_;  // what PassThrough left, for Parse(argc, argv)
};

// A whole number from an option's text, at least `least`; nothing for text
// that is not one.
std::optional<long long> ParseCount(const std::string& text, long long least);

}  // namespace homofon::bench
