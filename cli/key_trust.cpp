// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/key_trust.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "core/key/key_text.h"
#include "core/platform/library_access.h"
#include "core/platform/program_directory.h"
#include "core/platform/shell_word.h"
#include "core/text/utf8_path.h"

namespace homofon::cli {

namespace {

bool Has(const std::vector<KeyProblem>& problems, KeyProblemKind kind) {
  return std::any_of(problems.begin(), problems.end(),
                     [kind](const KeyProblem& problem) { return problem.kind == kind; });
}

std::size_t Count(const std::vector<KeyProblem>& problems, KeyProblemKind kind) {
  return static_cast<std::size_t>(
      std::count_if(problems.begin(), problems.end(),
                    [kind](const KeyProblem& problem) { return problem.kind == kind; }));
}

}  // namespace

// Gives advice for one problem only: the kinds are tested in a fixed order and the first that fits
// decides. With `from_check` the advice for half a key or a damaged one does not send the user to
// check, whose findings they already have.
std::string NextStep(const std::filesystem::path& directory,
                     const std::vector<KeyProblem>& problems, bool from_check) {
  // Each command is printed to be copied and run as it stands.
  const std::string where = ShellWord(PathToUtf8(directory));
  const std::string check = "homofon-cli check --key " + where;
  const std::string build = "homofon-cli build --force --key " + where + " KEYFILE";
  const std::string keygen = "homofon-cli keygen --force --key " + where;
  using K = KeyProblemKind;
  if (Has(problems, K::kLibraryUnreadable)) {
    // Replacing it would destroy a key that is only out of reach.
    return "a library that cannot be read may still hold the only copy of the key: make it a "
           "file this user can read (its owner or an administrator can), then try again";
  }
  // With both libraries gone nothing can be overwritten, so these commands go without --force.
  // With one missing, the other still stands in the way, and the commands carry it.
  if (const std::size_t missing = Count(problems, K::kLibraryMissing); missing == 2) {
    return "homofon-cli keygen --key " + where +
           " makes a new key there, homofon-cli build --key " + where +
           " KEYFILE installs one you were given";
  } else if (missing == 1) {
    return std::string("half a key is there") +
           (from_check ? ""
                       : ": " + check +
                             " names any whole copy of the other library that "
                             "an interrupted keygen or build left") +
           "; " + build + " puts the whole key back from its text, " + keygen + " makes a new one";
  }
  // Exchanging the names is enough here, so no command that replaces the key is offered.
  if (Has(problems, K::kLibrariesSwapped)) {
    return "give each library the other's name, then " + check + " again";
  }
  const bool libraries = std::any_of(problems.begin(), problems.end(), [](const KeyProblem& p) {
    return p.kind == K::kLibraryMalformed || p.kind == K::kLibraryDamaged ||
           p.kind == K::kLibrariesOfTwoKeys || p.kind == K::kChangedSinceWritten;
  });
  if (libraries && !from_check) {
    return check + " tells more, and " + build + " puts a sound key back";
  }
  // Reached from check for the damaged kinds above, and from either caller for problems that no
  // earlier case names.
  return "to replace it: " + keygen + ", or " + build;
}

// Tells three cases apart: a file that is not the only copy needs no action, an only copy that
// completes a pair should be renamed, and any other only copy is left to the user to delete.
std::string LeftoverNote(const Leftover& leftover) {
  const std::string name = PathToUtf8(leftover.file.filename());
  const std::string library(leftover.library);
  if (!leftover.only_copy) {
    return name +
           " is a temporary file left by an interrupted keygen or build; the next one "
           "removes it";
  }
  return name + ": left by an interrupted keygen or build, it is the only copy here of the " +
         library + " of key " + leftover.key +
         (leftover.completes_pair
              ? "; renamed to " + library + ", it makes that key's pair whole again"
              : "; delete it once no one needs that key");
}

// Sorts problems into two grades. Findings from CheckKeyFindings stop the use: each is reported,
// and the error returned carries the next step. Problems from CheckKey only bring a warning with
// their number, and the answer is still success. The key itself is looked at only once there are
// no refusals.
Expected<void> JudgeKeyForUse(const std::filesystem::path& directory, const KeyReading& reading) {
  const std::string where = ShellWord(PathToUtf8(directory));
  const std::vector<KeyProblem> refusals = CheckKeyFindings(directory, reading);
  if (!refusals.empty()) {
    for (const KeyProblem& problem : refusals) ReportError(problem.description);
    return Fail(ErrorKind::kKey, "nothing done; " + NextStep(directory, refusals, false));
  }
  if (const std::size_t count = CheckKey(reading.key).size(); count > 0) {
    ReportError("warning: the key is not sound (" + CountOf(count, "problem", "problems") +
                "); homofon-cli check --key " + where + " lists them");
  }
  return {};
}

// Writes no key itself: it fills in options whose callbacks report what happens while the key is
// written. The callbacks hold `where` by value because they run after this function has returned,
// when a reference to the local string would dangle.
KeyWriteOptions ReportingKeyWrite(const std::filesystem::path& directory, bool force) {
  KeyWriteOptions options;
  options.permissions = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  options.replace = force;
  const std::string where = PathToUtf8(directory);
  options.wait.waiting = [where] {
    ReportError("waiting for another keygen or build to finish writing to " + where);
  };
  options.cleaned_up = [where](const LeftoverCleanup& cleanup) {
    // Removed files are summed up in one line, and none is printed for zero; each kept file gets
    // its own line, since it may need a decision from the user.
    if (cleanup.removed > 0) {
      ReportError("removed " + CountOf(cleanup.removed, "temporary file", "temporary files") +
                  " that an interrupted keygen or build left in " + where +
                  " (parts of libraries, or copies of libraries that are here)");
    }
    for (const Leftover& leftover : cleanup.kept) ReportError("kept " + LeftoverNote(leftover));
  };
  return options;
}

// `home` is where the libraries really are; it differs from `directory` when the libraries named
// there lead elsewhere. The result goes to standard output, while the note about other readers
// goes through ReportError.
void ReportKeyWritten(std::string_view what, const std::filesystem::path& directory,
                      const std::filesystem::path& home, const Key& key) {
  std::cout << what << " written to " << PathToUtf8(home);
  if (home != directory)
    std::cout << " (where the libraries in " << PathToUtf8(directory) << " lead)";
  std::cout << ", fingerprint: " << KeyFingerprint(key) << '\n';
  // The programs' own key, whether named by --key or not.
  const std::filesystem::path program_directory = ProgramDirectory();
  // The key is already written by now, so a program directory that cannot be found only means that
  // the note is left out.
  if (program_directory.empty()) return;
  const Expected<std::filesystem::path> programs_key = KeyHome(program_directory);
  std::error_code error;
  // equivalent compares the directories themselves, not their spelling, so a symlink or a relative
  // path to the same place still matches. With `error` passed it answers false on failure instead
  // of throwing, and the note is skipped.
  if (!programs_key || !std::filesystem::equivalent(*programs_key, home, error)) return;
  const std::filesystem::path libraries[] = {home / kAlphabetLibraryName, home / kCodeLibraryName};
  if (const std::string note = SharedKeyReadersNote(libraries); !note.empty()) {
    ReportError("note: " + note);
  }
}

}  // namespace homofon::cli
