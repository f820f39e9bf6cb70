// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

// The single steps of putting files in place, each on its own so that a
// caller can order them, undo them and stop between any two. Every function
// throws std::system_error with the system's reason on failure; a name that is
// already taken fails with std::errc::file_exists.
namespace homofon::platform {

// A file that this call alone created: opening fails when the name exists,
// so two writers never share one. Closed, not removed, when it goes away.
class NewFile {
 public:
  static NewFile Create(const std::filesystem::path& file, std::filesystem::perms permissions);

  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&&) = delete;
  NewFile(const NewFile&) = delete;
  ~NewFile();

  void Write(std::span<const std::uint8_t> bytes);
  // Puts what was written on the disk and closes the file.
  void FlushAndClose();

 private:
  explicit NewFile(std::intptr_t handle, std::filesystem::path name)
      : handle_(handle), name_(std::move(name)) {}
  // Writes a first part of `bytes` (not empty) with one call of the system
  // and says how much: at least one byte; throws when it cannot.
  std::size_t WriteSome(std::span<const std::uint8_t> bytes);

  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_;
  std::filesystem::path name_;
};

// Gives `from` the name `to` only when no file is called `to`: the rename
// itself decides, so of two writers racing for one name exactly one wins.
void RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives `from` the name `to` in one step; whoever opens `to` sees the old or
// the new file, never none.
void RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes `copy` (a new name) hold what `file` holds, as a second link to the
// same file where the file system has them, else as a copy of its bytes.
void KeepCopy(const std::filesystem::path& file, const std::filesystem::path& copy);

// Removes `file`; false when it could not (a missing file included).
bool RemoveFile(const std::filesystem::path& file) noexcept;

// Makes the renames in `directory` durable. Where the system cannot, nothing.
void SyncDirectory(const std::filesystem::path& directory) noexcept;

}  // namespace homofon::platform
