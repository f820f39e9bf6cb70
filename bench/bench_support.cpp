// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/bench_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace homofon::bench {

BenchArguments::BenchArguments(std::string usage, std::string about)
    : usage_(std::move(usage)), about_(std::move(about)) {}

void BenchArguments::AddOption(std::string name, std::string environment, std::string fallback,
                               std::string help, std::string* value) {
  options_.push_back(
      {std::move(name), std::move(environment), std::move(fallback), std::move(help), value});
}

void BenchArguments::PassThrough(std::string prefix, std::string help) {
  pass_through_.emplace_back(std::move(prefix), std::move(help));
}

void BenchArguments::AddPositional(std::string name, std::string help, std::size_t most,
                                   std::vector<std::string>* values) {
  positional_name_ = std::move(name);
  positional_help_ = std::move(help);
  positional_most_ = most;
  positional_ = values;
}

std::string BenchArguments::Usage(const std::string& program) const {
  std::string text = "usage: " + program + " " + usage_ + "\n\n" + about_ + "\n\noptions:\n";
  text += "  --help\n      this text\n";
  for (const Option& option : options_) {
    text += "  --" + option.name + " VALUE\n      " + option.help;
    if (!option.environment.empty()) text += "; else $" + option.environment;
    text += option.fallback.empty() ? "\n" : "; else " + option.fallback + "\n";
  }
  if (positional_ != nullptr)
    text += "  " + positional_name_ + "\n      " + positional_help_ + "\n";
  for (const auto& [prefix, help] : pass_through_) {
    text += "  " + prefix + "...\n      " + help + "\n";
  }
  return text;
}

std::optional<int> BenchArguments::Refuse(const std::string& why) const {
  std::fprintf(stderr, "%s: %s (see --help)\n", program_.c_str(), why.c_str());
  return 2;
}

std::optional<int> BenchArguments::Parse(const std::vector<std::string>& arguments) {
  std::vector<std::optional<std::string>> given(options_.size());
  std::vector<std::string> positional;
  kept_.clear();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(Usage(program_).c_str(), stdout);
      return 0;
    }
    bool kept = false;
    for (const auto& [prefix, help] : pass_through_) {
      if (argument.compare(0, prefix.size(), prefix) == 0) kept = true;
    }
    if (kept) {
      kept_.push_back(argument);
      continue;
    }
    if (argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      if (argument.size() > 1 && argument[0] == '-') return Refuse("unknown flag " + argument);
      positional.push_back(argument);
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
    std::size_t which = 0;
    while (which < options_.size() && options_[which].name != name) ++which;
    if (which == options_.size()) return Refuse("unknown flag --" + name);
    if (equals != std::string::npos) {
      given[which] = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      given[which] = arguments[++i];
    } else {
      return Refuse("--" + name + " needs a value");
    }
  }
  if (positional.size() > positional_most_) {
    return Refuse(positional_ == nullptr ? "unexpected argument " + positional.front()
                                         : "too many arguments");
  }
  if (positional_ != nullptr) *positional_ = positional;
  for (std::size_t i = 0; i < options_.size(); ++i) {
    const Option& option = options_[i];
    const char* environment =
        option.environment.empty() ? nullptr : std::getenv(option.environment.c_str());
    if (given[i]) {
      *option.value = *given[i];
    } else if (environment != nullptr && *environment != '\0') {
      *option.value = environment;
    } else {
      *option.value = option.fallback;
    }
  }
  return std::nullopt;
}

std::optional<int> BenchArguments::Parse(int* argc, char** argv) {
  if (*argc > 0 && argv[0] != nullptr) {
    const char* slash = std::strrchr(argv[0], '/');
    program_ = slash != nullptr ? slash + 1 : argv[0];
  }
  const std::vector<std::string> arguments(argv + (*argc > 0 ? 1 : 0), argv + *argc);
  if (const std::optional<int> stop = Parse(arguments)) return stop;
  // What was kept is a subsequence of argv, so its pointers can be put back
  // in order.
  int out = 1;
  std::size_t next_kept = 0;
  for (int i = 1; i < *argc && next_kept < kept_.size(); ++i) {
    if (kept_[next_kept] == argv[i]) {
      argv[out++] = argv[i];
      ++next_kept;
    }
  }
  *argc = out;
  argv[out] = nullptr;
  return std::nullopt;
}

std::optional<long long> ParseCount(const std::string& text, long long least) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || value < least) return std::nullopt;
  return value;
}

}  // namespace homofon::bench
