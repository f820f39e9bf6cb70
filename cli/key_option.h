#pragma once

#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

namespace homofon::cli {

// Adds --key DIR to `command`; `directory` stays empty when it is not given.
void AddKeyOption(CLI::App& command, std::string& directory);

// The directory named by --key, or without it the one the window reads: the
// directory of the program's real file.
std::filesystem::path KeyDirectory(const std::string& option);

}  // namespace homofon::cli
