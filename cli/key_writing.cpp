#include "cli/key_writing.h"

#include <string>

#include "core/key_store.h"
#include "core/utf8_path.h"

namespace homofon::cli {

namespace fs = std::filesystem;

ExitStatus WriteKey(const fs::path& directory, const Key& key, bool force) {
  const KeyWriteResult result =
      WriteKeyPair(directory, key, fs::perms::owner_read | fs::perms::owner_write, force);
  if (result.removed_leftovers > 0) {
    ReportError("removed " + std::to_string(result.removed_leftovers) +
                " temporary file(s) that an interrupted keygen or build left in " +
                PathToUtf8(directory));
  }
  switch (result.outcome) {
    case KeyWriteOutcome::kWritten:
      return ExitStatus::kOk;
    case KeyWriteOutcome::kLibrariesExist: {
      std::string names = result.existing.empty() ? "key libraries" : result.existing.front();
      if (result.existing.size() == 2) names += " and " + result.existing.back();
      ReportError(PathToUtf8(directory) + " already holds " + names +
                  "; nothing written. They may hold the only copy of a key: keep a copy "
                  "(homofon-cli show --key " +
                  PathToUtf8(directory) + " > FILE), then add --force to replace them");
      return ExitStatus::kKeyProblem;
    }
    case KeyWriteOutcome::kFailed:
      break;
  }
  ReportError("cannot write the key to " + PathToUtf8(directory) + ": " + result.error +
              "; nothing was changed");
  return ExitStatus::kKeyProblem;
}

}  // namespace homofon::cli
