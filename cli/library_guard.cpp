/*
 * Prints each problem CheckKeyLibraries finds in a directory as an error line, and answers whether
 * there were none.
 */
#include "cli/library_guard.h"

#include "cli/messages.h"
#include "core/key_check.h"

namespace homofon::cli {

bool LibrariesOpen(const std::filesystem::path& directory) {
  const std::vector<KeyProblem> problems = CheckKeyLibraries(directory);
  for (const KeyProblem& problem : problems) ReportError(problem.description);
  return problems.empty();
}

}  // namespace homofon::cli
