#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/key.h"

// Writing a key's two libraries as one: a directory holds the old pair or the
// new pair, and a pair that a machine crash still mixes is told apart by the
// pair mark that both libraries carry.
namespace homofon {

enum class KeyWriteOutcome {
  kWritten,
  kLibrariesExist,  // not replaced without `replace`; nothing changed
  kFailed,          // nothing changed, `error` says why
};

struct KeyWriteResult {
  KeyWriteOutcome outcome = KeyWriteOutcome::kFailed;
  std::vector<std::string> existing;  // the libraries that stood in the way
  std::string error;                  // the step that failed and the system's reason
  std::size_t removed_leftovers = 0;  // temporary files of an interrupted run, removed
};

// Writes "AlfabetDLL.dll" and "ListaKodowDL.dll" of `key` into `directory`
// (made, owner-only, when missing), each holding the key's fingerprint as its
// pair mark. Writers of one directory take turns; each first removes the
// temporary files that an interrupted writer left. Both libraries are written
// and flushed before either takes its place. Without `replace`, a library
// already there is never replaced, and the final rename itself refuses one
// that appears meanwhile; with `replace`, the old files are kept until both
// new ones are in place and put back if the second cannot be. SIGINT, SIGTERM
// and SIGHUP in the middle take back what was done before the program ends.
KeyWriteResult WriteKeyPair(const std::filesystem::path& directory, const Key& key,
                            std::filesystem::perms permissions, bool replace);

// The temporary files in `directory` that a writer interrupted without a
// chance to clean up (a kill, a power cut) left; the next write removes them.
std::vector<std::filesystem::path> FindLeftoverTemporaries(const std::filesystem::path& directory);

// The steps of a write, in the order they run for each library.
enum class KeyWriteStep {
  kCreate,   // a temporary file
  kWrite,    // its bytes
  kFlush,    // to the disk
  kKeepOld,  // a copy of the library it replaces (with `replace`)
  kInstall,  // the rename into place
  kSyncDirectory,
};

// Called before every step, with the library's file name (empty for the
// directory). Tests make a step fail by throwing std::system_error from it,
// or end the process there; empty in normal runs.
void SetKeyWriteStepHook(std::function<void(KeyWriteStep, std::string_view)> hook);

}  // namespace homofon
