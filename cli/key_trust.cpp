#include "cli/key_trust.h"

#include <string>
#include <vector>

#include "core/key_check.h"

namespace homofon::cli {

ExitStatus JudgeKeyForUse(const std::filesystem::path& directory, const KeyReading& reading) {
  const std::string where = directory.string();
  const std::vector<KeyProblem> refusals = CheckKeyFindings(directory, reading.findings);
  if (!refusals.empty()) {
    bool missing = false;
    for (const KeyProblem& problem : refusals) {
      ReportError(problem.description);
      missing = missing || problem.kind == KeyProblemKind::kLibraryMissing;
    }
    ReportError(missing ? "nothing done; homofon-cli keygen --key " + where +
                              " makes a new key there, homofon-cli build --key " + where +
                              " KEYFILE installs one you were given"
                        : "nothing done; homofon-cli check --key " + where +
                              " tells more, and homofon-cli build --force --key " + where +
                              " KEYFILE puts a sound key back");
    return ExitStatus::kKeyProblem;
  }
  if (const std::size_t count = CheckKey(reading.key).size(); count > 0) {
    ReportError("warning: the key is not sound (" + std::to_string(count) +
                (count == 1 ? " problem" : " problems") + "); homofon-cli check --key " + where +
                " lists them");
  }
  return ExitStatus::kOk;
}

}  // namespace homofon::cli
