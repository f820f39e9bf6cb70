// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/homofon_cli.h"

#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "cli/command_options.h"
#include "cli/command_support.h"
#include "cli/subcommands.h"
#include "core/platform/filter_files.h"

namespace homofon::cli {

namespace {

// What --version shows: the version, then the terms under which Homofon may be
// shared, in the words free programs use for them.
constexpr const char* kVersionText =
    "homofon-cli " HOMOFON_VERSION
    "\n"
    "Copyright (C) 2026 Homofon developers\n"
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.";

// The first argument that is not an option names the subcommand; one that
// names none is reported by name, with those there are.
std::string UnknownSubcommand(const CLI::App& app, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("-")) continue;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
      if (command->check_name(std::string(arg))) return {};
    }
    return std::string(arg);
  }
  return {};
}

std::string SubcommandNames(const CLI::App& app) {
  std::string names;
  for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
    names += (names.empty() ? "" : ", ") + command->get_name();
  }
  return names;
}

// The parser's complaint as one of our lines, with where to look next.
Error UsageError(const CLI::App& app, const CLI::ParseError& error) {
  std::string what = error.what();
  while (!what.empty() && what.back() == '\n') what.pop_back();
  if (what.empty()) what = error.get_name();
  const CLI::App* command = nullptr;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (sub->parsed()) command = sub;
  }
  return {ErrorKind::kUsage,
          what + "; see homofon-cli " + (command ? command->get_name() + " " : "") + "--help",
          std::nullopt};
}

// Standard output flushed, then the status of the run: a failure to write it
// overrides what the command answered.
int Finish(ExitStatus status) {
  if (const Expected<void> finished = FinishStandardOutput(); !finished) {
    return static_cast<int>(ReportFailure(finished.error()));
  }
  return static_cast<int>(status);
}

}  // namespace

int RunHomofonCli(int argc, const char* const* argv) {
  CLI::App app{
      "Homophonic substitution on the command line, with the window's key libraries "
      "(AlfabetDLL.dll and ListaKodowDL.dll), and keys of one's own.",
      "homofon-cli"};
  app.formatter(HelpFormatter());
  app.set_version_flag("--version", kVersionText);
  // Every command's options on one page: the manual page is made from it.
  app.set_help_all_flag("--help-all", "Print the help of every command and exit");
  app.require_subcommand(1);
  app.footer(kExitStatusFooter);

  // A reader that stops early is a quiet end for every command, never a death
  // by signal.
  const BrokenPipeAsError broken_pipe_as_error;
  ExitStatus status = ExitStatus::kOk;
  RegisterEncodeCommand(app, status);
  RegisterDecodeCommand(app, status);
  RegisterShowCommand(app, status);
  RegisterCheckCommand(app, status);
  RegisterKeygenCommand(app, status);
  RegisterBuildCommand(app, status);
  RegisterAttackCommand(app, status);
  RegisterModelCommand(app, status);
  RegisterStatsCommand(app, status);

  if (const std::string unknown = UnknownSubcommand(app, argc, argv); !unknown.empty()) {
    return static_cast<int>(
        ReportFailure({ErrorKind::kUsage,
                       "unknown subcommand '" + unknown + "'; the subcommands are " +
                           SubcommandNames(app) + " (homofon-cli --help describes them)",
                       std::nullopt}));
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return Finish(ExitStatus::kOk);
  } catch (const CLI::CallForAllHelp&) {
    std::cout << app.help("", CLI::AppFormatMode::All);
    return Finish(ExitStatus::kOk);
  } catch (const CLI::ParseError& error) {
    // --help of a subcommand is thrown from within it; it is a success too.
    if (error.get_exit_code() == 0) {
      app.exit(error);
      return Finish(ExitStatus::kOk);
    }
    return static_cast<int>(ReportFailure(UsageError(app, error)));
  } catch (const std::bad_alloc&) {
    // Unwound to here, so that -o's replacement file is gone; what the
    // library would say is no sentence.
    return static_cast<int>(ReportFailure(
        {ErrorKind::kSystem, "there is not enough memory for this (the input may be too large)",
         std::nullopt}));
  } catch (const std::exception& error) {
    return static_cast<int>(ReportFailure({ErrorKind::kSystem, error.what(), std::nullopt}));
  }
  return Finish(status);
}

}  // namespace homofon::cli
