/*
 * Puts a key's two libraries into a directory without replacing any by accident. WriteKey first
 * asks which of the two names are taken and, without `force`, stops before it changes anything on
 * disk. Otherwise it makes the directory if needed and writes, turning a std::system_error into a
 * message and a status.
 */
#include "cli/key_output.h"

#include <string>
#include <system_error>
#include <vector>

#include "cli/messages.h"
#include "core/code_tables.h"

namespace homofon::cli {

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ExistingLibraries(const fs::path& directory) {
  std::vector<std::string> existing;
  for (const std::string_view name : {kAlphabetLibraryName, kCodeLibraryName}) {
    std::error_code error;
    // A dangling symlink or an unreadable entry still stands in the way.
    if (fs::symlink_status(directory / name, error).type() != fs::file_type::not_found) {
      existing.emplace_back(name);
    }
  }
  return existing;
}

}  // namespace

ExitStatus WriteKey(const fs::path& directory, const Key& key, bool force) {
  if (const std::vector<std::string> existing = ExistingLibraries(directory);
      !existing.empty() && !force) {
    std::string names = existing.front();
    // Only two names are looked for, so front and back cover the whole list.
    if (existing.size() == 2) names += " and " + existing.back();
    ReportError(directory.string() + " already holds " + names +
                "; nothing written (--force replaces them)");
    return ExitStatus::kKeyProblem;
  }
  try {
    // The answer is true only when the directory was newly made, so one that was already there
    // keeps its permissions.
    if (fs::create_directories(directory)) {
      fs::permissions(directory, fs::perms::owner_all);
    }
    WriteKeyLibraries(directory, key, fs::perms::owner_read | fs::perms::owner_write);
  } catch (const std::system_error& error) {
    ReportError("cannot write the key to " + directory.string() + ": " + error.what());
    return ExitStatus::kKeyProblem;
  }
  return ExitStatus::kOk;
}

}  // namespace homofon::cli
