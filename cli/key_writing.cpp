// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/key_writing.h"

#include <string>

#include "cli/key_trust.h"
#include "core/key/key_store.h"
#include "core/text/utf8_path.h"

namespace homofon::cli {

namespace fs = std::filesystem;

ExitStatus WriteKey(const fs::path& directory, const Key& key, bool force) {
  const std::string where = PathToUtf8(directory);
  WriterWait wait;
  // Captures `where` by reference, which holds because both it and `wait` live until this function
  // returns, past the WriteKeyPair call that takes the callback.
  wait.waiting = [&where] {
    ReportError("waiting for another keygen or build to finish writing to " + where);
  };
  const KeyWriteResult result =
      WriteKeyPair(directory, key, fs::perms::owner_read | fs::perms::owner_write, force, wait);
  // Leftovers are reported before the outcome is looked at, so the user hears of removed or kept
  // files even when the key itself was not written.
  if (result.removed_leftovers > 0) {
    ReportError("removed " + std::to_string(result.removed_leftovers) +
                " temporary file(s) that an interrupted keygen or build left in " + where +
                " (parts of libraries, or copies of libraries that are here)");
  }
  for (const Leftover& leftover : result.kept_leftovers) {
    ReportError("kept " + LeftoverNote(leftover));
  }
  switch (result.outcome) {
    case KeyWriteOutcome::kWritten:
      return ExitStatus::kOk;
    case KeyWriteOutcome::kLibrariesExist: {
      // One existing library is split off here, so the code below meets either none or two names.
      if (result.existing.size() == 1) {
        // Half a pair: nothing can print or use it, so "keep a copy" is no
        // step to give.
        ReportError(where + " holds " + result.existing.front() +
                    " without its partner; nothing written. homofon-cli check --key " + where +
                    " names any whole copy of the other library that an interrupted keygen or "
                    "build left; add --force to replace it with a new key");
        return ExitStatus::kKeyProblem;
      }
      // An empty list still needs a noun, hence the general words. With two names the line reads
      // "A and B", front first and back second.
      std::string names = result.existing.empty() ? "key libraries" : result.existing.front();
      if (result.existing.size() == 2) names += " and " + result.existing.back();
      ReportError(where + " already holds " + names +
                  "; nothing written. They may hold the only copy of a key: keep a copy "
                  "(homofon-cli show --key " +
                  where + " > FILE), then add --force to replace them");
      return ExitStatus::kKeyProblem;
    }
    // Leaves the switch for the failure report below, the one path that uses `result.error`; the
    // other outcomes have returned by then.
    case KeyWriteOutcome::kFailed:
      break;
  }
  ReportError("cannot write the key to " + where + ": " + result.error + "; nothing was changed");
  return ExitStatus::kKeyProblem;
}

}  // namespace homofon::cli
