// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/key_store.h"
#include "core/key/key_text.h"

#include <array>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "core/key/string_library.h"
#include "core/pe/pe_writer.h"
#include "core/platform/directory_lock.h"
#include "core/platform/file_steps.h"
#include "core/platform/interrupt_undo.h"
#include "core/platform/random_bytes.h"
#include "core/platform/shell_word.h"
#include "core/text/utf8_path.h"

namespace homofon {
namespace {

namespace fs = std::filesystem;

// A leading dot keeps them out of an ordinary listing; the word in the
// middle tells the next writer that they are ours to remove.
constexpr std::string_view kTemporaryTag = ".homofon-tmp-";
constexpr std::array<std::string_view, 2> kLibraries = {kAlphabetLibraryName, kCodeLibraryName};

std::function<void(KeyWriteStep, std::string_view)>& StepHook() {
  static std::function<void(KeyWriteStep, std::string_view)> hook;
  return hook;
}

void Step(KeyWriteStep step, std::string_view library) {
  if (StepHook()) StepHook()(step, library);
}

// The library whose temporary file `name` is, or an empty view.
std::string_view TemporaryOf(const std::string& name) {
  for (const std::string_view library : kLibraries) {
    const std::string prefix = "." + std::string(library) + std::string(kTemporaryTag);
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) return library;
  }
  return {};
}

// The pair mark of `file` when it is a whole library that carries one; empty
// for a part of one, or anything else.
std::string WholeLibraryMark(const fs::path& file) {
  const StringLibrary library = StringLibrary::Open(file);
  if (!library.Finding().Opened() || !library.Finding().damage.empty()) return {};
  return EncodeUtf8(library.LoadString(kPairMarkId));
}

std::string RandomSuffix() {
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::array<std::uint8_t, 8> bytes{};
  platform::FillRandomBytes(bytes);
  std::string suffix;
  for (const std::uint8_t byte : bytes) suffix += kChars[byte % (sizeof kChars - 1)];
  return suffix;
}

// A fresh temporary file beside `library`; a taken name is tried again.
std::pair<platform::NewFile, fs::path> CreateTemporary(const fs::path& directory,
                                                       std::string_view library,
                                                       fs::perms permissions) {
  for (int attempt = 0;; ++attempt) {
    const fs::path name =
        directory / ("." + std::string(library) + std::string(kTemporaryTag) + RandomSuffix());
    try {
      return {platform::NewFile::Create(name, permissions), name};
    } catch (const std::system_error& error) {
      if (error.code() != std::errc::file_exists || attempt == 8) throw;
    }
  }
}

fs::path TemporaryName(const fs::path& directory, std::string_view library) {
  return directory / ("." + std::string(library) + std::string(kTemporaryTag) + RandomSuffix());
}

std::vector<std::uint8_t> LibraryImage(const Key& key, bool alphabet) {
  // An empty entry reads back as empty whether it is written or not, so only
  // the filled ones go in.
  StringTable strings;
  for (int row = 1; row <= kSymbolRows; ++row) {
    if (alphabet) {
      if (!key.alphabet[row].empty()) strings.emplace(row, key.alphabet[row]);
      continue;
    }
    for (int column = 1; column <= kCodeColumns; ++column) {
      const Text& code = key.code_table[row][column];
      if (!code.empty()) strings.emplace(CodeIdentifier(row, column), code);
    }
  }
  const std::string fingerprint = KeyFingerprint(key);
  strings.emplace(kPairMarkId, Text(fingerprint.begin(), fingerprint.end()));
  return BuildStringLibraryImage(strings);
}

// Whether `file` is there; a failure to tell (no permission, a loop of
// links, a name too long) is an error with its real reason, not a "yes".
bool Exists(const fs::path& file) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(file, error);
  if (status.type() == fs::file_type::not_found) return false;
  if (error) throw std::system_error(error, "cannot look at " + PathToUtf8(file));
  return true;
}

// Slots of the undo list: what takes back each library's step, then the
// removal of the kept old files, which must come after any restore.
constexpr std::size_t kInstallSlot = 0;  // + library index
constexpr std::size_t kKeptSlot = 2;     // + library index

// Removes the leftovers in `directory` but those that are the only copy here
// of a library (of a key someone may still need), which it names in
// `cleanup`.
void ClearLeftovers(const fs::path& directory, LeftoverCleanup& cleanup) {
  cleanup.kept.clear();
  for (const Leftover& leftover : FindLeftovers(directory)) {
    if (leftover.only_copy) {
      cleanup.kept.push_back(leftover);
    } else if (platform::RemoveFile(leftover.file)) {
      ++cleanup.removed;
    }
  }
}

// The directories that a write is about to make, from the outermost in; they
// go again unless the write succeeds, so that a failure changes nothing.
class MadeDirectories {
 public:
  MadeDirectories() = default;
  MadeDirectories(const MadeDirectories&) = delete;
  MadeDirectories& operator=(const MadeDirectories&) = delete;
  ~MadeDirectories() {
    // Only empty ones: anything in them is not ours to remove.
    std::error_code ignored;
    for (auto it = missing_.rbegin(); it != missing_.rend(); ++it) fs::remove(*it, ignored);
  }
  // Notes which of `directory` and its parents are not there yet.
  void Note(const fs::path& directory) {
    std::error_code error;
    for (fs::path at = directory; !at.empty() && !fs::exists(at, error) && !error;
         at = at.parent_path()) {
      missing_.insert(missing_.begin(), at);
      if (at == at.parent_path()) break;
    }
  }
  void Keep() { missing_.clear(); }

 private:
  std::vector<fs::path> missing_;
};

// Why nothing was written: the libraries named in `existing` stood in the way.
Error Refusal(const fs::path& directory, const std::vector<std::string>& existing) {
  const std::string where = PathToUtf8(directory);
  const std::string key_option = "--key " + ShellWord(where);
  if (existing.size() == 1) {
    // Half a pair: nothing can print or use it, so "keep a copy" is no step
    // to give.
    return Error{ErrorKind::kKey,
                 where + " holds " + existing.front() +
                     " without its partner; nothing written. homofon-cli check " + key_option +
                     " names any whole copy of the other library that an interrupted keygen or "
                     "build left; add --force to replace it with a new key",
                 std::nullopt};
  }
  std::string names = existing.empty() ? "key libraries" : existing.front();
  if (existing.size() == 2) names += " and " + existing.back();
  return Error{ErrorKind::kKey,
               where + " already holds " + names +
                   "; nothing written. They may hold the only copy of a key: keep a copy "
                   "(homofon-cli show " +
                   key_option + " -o FILE), then add --force to replace them",
               std::nullopt};
}

// A step that failed, with the system's reason: the pair in the directory is as it was.
tl::unexpected<Error> WriteFailure(const fs::path& directory, const std::string& why) {
  return Fail(ErrorKind::kOutput, "cannot write the key to " + PathToUtf8(directory) + ": " + why +
                                      "; nothing was changed");
}

// The pair written as WriteKey says; `cleanup` and `cleaned` say what was
// done with leftovers, also when the write then fails.
Expected<void> WritePair(const fs::path& directory, const Key& key, const KeyWriteOptions& options,
                         LeftoverCleanup& cleanup, bool& cleaned) {
  const std::array<std::vector<std::uint8_t>, 2> images = {LibraryImage(key, true),
                                                           LibraryImage(key, false)};
  const bool replace = options.replace;
  std::vector<std::string> existing;
  MadeDirectories made;
  try {
    std::error_code error;
    made.Note(directory);
    if (fs::create_directories(directory, error)) {
      fs::permissions(directory, fs::perms::owner_all, error);
    }
    if (error) throw std::system_error(error, "cannot make the directory " + PathToUtf8(directory));
    if (!fs::is_directory(directory, error)) {
      throw std::system_error(std::make_error_code(std::errc::not_a_directory),
                              "cannot write into " + PathToUtf8(directory));
    }
    const platform::DirectoryLock lock =
        platform::DirectoryLock::Acquire(directory, options.wait.limit, options.wait.waiting);

    std::array<bool, 2> existed{};
    for (std::size_t i = 0; i < kLibraries.size(); ++i) {
      existed[i] = Exists(directory / kLibraries[i]);
      if (existed[i]) existing.emplace_back(kLibraries[i]);
    }
    if (!replace && !existing.empty()) return tl::unexpected(Refusal(directory, existing));
    // Under the lock no other writer is midway, so every temporary file here
    // is a leftover.
    cleaned = true;
    ClearLeftovers(directory, cleanup);

    platform::InterruptUndo undo;
    try {
      std::array<fs::path, 2> temporaries;
      for (std::size_t i = 0; i < kLibraries.size(); ++i) {
        Step(KeyWriteStep::kCreate, kLibraries[i]);
        auto [file, name] = CreateTemporary(directory, kLibraries[i], options.permissions);
        temporaries[i] = name;
        undo.SetRemove(kInstallSlot + i, name);
        Step(KeyWriteStep::kWrite, kLibraries[i]);
        file.Write(images[i]);
        Step(KeyWriteStep::kFlush, kLibraries[i]);
        file.FlushAndClose();
      }
      std::array<fs::path, 2> kept;
      for (std::size_t i = 0; i < kLibraries.size(); ++i) {
        if (!existed[i]) continue;
        Step(KeyWriteStep::kKeepOld, kLibraries[i]);
        kept[i] = TemporaryName(directory, kLibraries[i]);
        undo.SetRemove(kKeptSlot + i, kept[i]);
        platform::KeepCopy(directory / kLibraries[i], kept[i]);
      }
      for (std::size_t i = 0; i < kLibraries.size(); ++i) {
        Step(KeyWriteStep::kInstall, kLibraries[i]);
        const fs::path target = directory / kLibraries[i];
        // The rename and the slot that takes it back change together.
        const platform::InterruptUndo::Hold hold;
        if (existed[i]) {
          platform::RenameReplacing(temporaries[i], target);
          undo.SetRestore(kInstallSlot + i, kept[i], target);
        } else {
          try {
            platform::RenameNoReplace(temporaries[i], target);
          } catch (const std::system_error& error) {
            if (error.code() == std::errc::file_exists) existing.emplace_back(kLibraries[i]);
            throw;
          }
          undo.SetRemove(kInstallSlot + i, target);
        }
      }
      Step(KeyWriteStep::kSyncDirectory, {});
      platform::SyncDirectory(directory);
      {
        const platform::InterruptUndo::Hold hold;
        undo.Clear(kInstallSlot);
        undo.Clear(kInstallSlot + 1);
      }
      undo.Undo();  // only the kept old files are left to remove
    } catch (...) {
      undo.Undo();
      platform::SyncDirectory(directory);
      throw;
    }
    // The new pair changes what the kept files are to it: one of the new key
    // is now a spare copy, and none makes a pair whole any more.
    if (!cleanup.kept.empty()) ClearLeftovers(directory, cleanup);
    made.Keep();
  } catch (const std::system_error& error) {
    if (error.code() == std::errc::file_exists && !replace && !existing.empty()) {
      // A writer that does not take the lock got there first.
      return tl::unexpected(Refusal(directory, existing));
    }
    return WriteFailure(directory, error.what());
  } catch (const std::exception& error) {
    return WriteFailure(directory, error.what());
  }
  return {};
}

// The file that `library` leads to through symbolic links, whether it is
// there or not; nothing for a loop of links, or one too long to follow.
std::optional<fs::path> LinkDestination(const fs::path& library) {
  constexpr int kMostLinks = 40;
  fs::path path = library;
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(path, error)) return path.lexically_normal();
    const fs::path link = fs::read_symlink(path, error);
    if (error) return std::nullopt;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return std::nullopt;
}

}  // namespace

Expected<fs::path> KeyHome(const fs::path& directory) {
  std::array<fs::path, 2> destinations;
  bool linked = false;
  for (std::size_t i = 0; i < kLibraries.size(); ++i) {
    const fs::path library = directory / kLibraries[i];
    const std::optional<fs::path> destination = LinkDestination(library);
    if (!destination) {
      return Fail(ErrorKind::kKey, PathToUtf8(library) +
                                       " is a symbolic link that leads nowhere a file can be "
                                       "(a loop); nothing written");
    }
    destinations[i] = *destination;
    linked = linked || *destination != library.lexically_normal();
  }
  if (!linked) return directory;
  const fs::path home = destinations[0].parent_path();
  if (destinations[0].filename() == kLibraries[0] && destinations[1].filename() == kLibraries[1] &&
      destinations[1].parent_path() == home) {
    return home;
  }
  return Fail(ErrorKind::kKey,
              "the key libraries in " + PathToUtf8(directory) + " lead to different places (" +
                  std::string(kLibraries[0]) + " to " + PathToUtf8(destinations[0]) + ", " +
                  std::string(kLibraries[1]) + " to " + PathToUtf8(destinations[1]) +
                  "); a key is written as a pair, under these names, into one directory: make "
                  "both lead to one, or name the directory to write with --key; nothing written");
}

void SetKeyWriteStepHook(std::function<void(KeyWriteStep, std::string_view)> hook) {
  StepHook() = std::move(hook);
}

std::vector<Leftover> FindLeftovers(const fs::path& directory) {
  std::vector<Leftover> found;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    const std::string_view library = TemporaryOf(PathToUtf8(it->path().filename()));
    if (library.empty()) continue;
    Leftover leftover;
    leftover.file = it->path();
    leftover.library = library;
    found.push_back(std::move(leftover));
  }
  if (found.empty()) return found;
  std::map<std::string_view, std::string> installed_marks;
  for (const std::string_view library : kLibraries) {
    installed_marks[library] = WholeLibraryMark(directory / library);
  }
  for (Leftover& leftover : found) {
    leftover.key = WholeLibraryMark(leftover.file);
    if (leftover.key.empty()) continue;
    leftover.only_copy = installed_marks[leftover.library] != leftover.key;
    const std::string_view partner =
        leftover.library == kLibraries[0] ? kLibraries[1] : kLibraries[0];
    leftover.completes_pair = leftover.only_copy && installed_marks[partner] == leftover.key;
  }
  return found;
}

Expected<void> WriteKey(const fs::path& directory, const Key& key, const KeyWriteOptions& options) {
  const Expected<fs::path> home = KeyHome(directory);
  if (!home) return tl::unexpected(home.error());
  LeftoverCleanup cleanup;
  bool cleaned = false;
  Expected<void> written = WritePair(*home, key, options, cleanup, cleaned);
  if (cleaned && options.cleaned_up) options.cleaned_up(cleanup);
  return written;
}

}  // namespace homofon
