// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error/error.h"
#include "core/key/key.h"

// Writing a key's two libraries as one: a directory holds the old pair or the
// new pair, and a pair that a machine crash still mixes is told apart by the
// pair mark that both libraries carry.
namespace homofon {

// A temporary file that a writer interrupted without a chance to clean up (a
// kill, a power cut) left in a key directory: a new library not yet in place,
// or the copy of an old one kept until the new pair stood.
struct Leftover {
  std::filesystem::path file;
  std::string_view library;  // the name of the library it was to be or was kept from
  // The mark of the key it belongs to when it is a whole library that
  // carries one; empty for a part of a library.
  std::string key;
  // Whole, and no library of its name here carries its mark: removing it
  // would lose the only copy of that library.
  bool only_copy = false;
  // An only copy whose partner here carries its mark: given the name
  // `library`, it makes that key's pair whole again.
  bool completes_pair = false;
};

// What a writer that went ahead did with what interrupted writers left.
struct LeftoverCleanup {
  std::size_t removed = 0;     // parts or spare copies, removed
  std::vector<Leftover> kept;  // only copies, kept
};

// How a writer waits for another writer of the same directory: at most
// `limit`, and `waiting` is called once when the wait passes a second, so a
// person at a terminal knows why nothing happens.
struct WriterWait {
  std::chrono::milliseconds limit = std::chrono::seconds(30);
  std::function<void()> waiting;
};

struct KeyWriteOptions {
  // Of the two libraries.
  std::filesystem::perms permissions =
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  // Whether libraries already in the directory are replaced.
  bool replace = false;
  WriterWait wait;
  // Told what was removed and kept of what interrupted writers left, once the
  // writer has gone ahead (whether the pair is then written or not).
  std::function<void(const LeftoverCleanup&)> cleaned_up;
};

// Where the pair that a reader of `directory` reads really lives, and so
// where a new pair for it is written: `directory` itself, or, when its
// libraries are symbolic links (a package's key kept among the system's
// configuration files, which dpkg keeps over upgrades), the directory they
// lead to, made or not. Replacing a link with a file would leave the key
// where the package's next upgrade puts its own back. Both libraries must
// lead to their own names in one directory, where a pair is replaced as one;
// when they do not, or a link cannot be followed (a loop), the error (kKey)
// says where each leads.
Expected<std::filesystem::path> KeyHome(const std::filesystem::path& directory);

// Writes "AlfabetDLL.dll" and "ListaKodowDL.dll" of `key` into `directory`
// (made, owner-only, when missing) as one pair, each holding the key's
// fingerprint as its pair mark. Writers of one directory take turns, each
// waiting for the one before it as `options.wait` says; a lock that cannot be
// taken for any other reason is a failure at once. Both libraries are written
// and flushed before either takes its place. Without `options.replace`, a
// library already there is never replaced (and nothing in the directory
// changes): the error (kKey) names the libraries that stood in the way, and
// the final rename itself refuses one that appears meanwhile. With it, the
// old files are kept until both new ones are in place and put back if the
// second cannot be. Any other failure (kOutput) names the step and the
// system's reason, and leaves the directory's pair as it was. A writer that
// goes ahead first removes what an interrupted writer left, except a whole
// library that is the only copy of its kind here (see Leftover), which stays
// and is told to `options.cleaned_up`. SIGINT, SIGTERM and SIGHUP in the
// middle take back what was done before the program ends. All of this is done
// in KeyHome(directory): libraries that are links keep leading to the new
// pair.
Expected<void> WriteKey(const std::filesystem::path& directory, const Key& key,
                        const KeyWriteOptions& options = {});

// The temporary files in `directory` that an interrupted writer left, each
// with what it holds.
std::vector<Leftover> FindLeftovers(const std::filesystem::path& directory);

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
