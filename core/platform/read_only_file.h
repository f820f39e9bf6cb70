// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "core/error/error.h"

namespace homofon::platform {

// A regular disk file open for positional reads, and nothing else: a
// directory, a device, a pipe or a socket never opens as one, and opening
// never waits for a writer or a device. Closed when the object goes away.
class ReadOnlyFile {
 public:
  // Opens `file` exactly as named: no search path is applied. The error says
  // why not in words ("No such file or directory", "it is not a regular
  // file"): kMissing when there is no such file or a directory on the way is
  // missing, kSystem when it is not a regular disk file or cannot be opened
  // for reading.
  static Expected<ReadOnlyFile> Open(const std::filesystem::path& file);

  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // The file's size when it was opened; 0 once moved from.
  std::uint64_t Size() const { return size_; }

  // Fills `out` with the `length` bytes at `offset`. False when the file has
  // been moved from, cannot be read, or ends before the last of them (it may have
  // shrunk since it was opened). Does not move any file position that another
  // reader of the same object depends on.
  bool ReadAt(std::uint64_t offset, void* out, std::size_t length) const;

 private:
  // The native handle as an integer (a descriptor on POSIX, a HANDLE on
  // Windows); -1 is the closed value on both.
  static constexpr std::intptr_t kClosed = -1;

  ReadOnlyFile(std::intptr_t handle, std::uint64_t size) : handle_(handle), size_(size) {}
  void Close() noexcept;
  // Reads at most `length` (> 0) bytes at `offset` into `out` with one call
  // of the system: how many it read, 0 on an error or at the end of the file.
  std::size_t ReadSomeAt(std::uint64_t offset, std::uint8_t* out, std::size_t length) const;

  std::intptr_t handle_;
  std::uint64_t size_;
};

}  // namespace homofon::platform
