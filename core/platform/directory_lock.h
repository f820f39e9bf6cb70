#pragma once

#include <cstdint>
#include <filesystem>

namespace homofon::platform {

// Holds the writers' lock of a directory: every writer that takes it waits
// until the one holding it lets go, so writers of one directory take turns.
// Readers never take it. Let go when the object goes away, or when the
// process ends in any way.
class DirectoryLock {
 public:
  // Waits for the lock of `directory`, which must exist. Throws
  // std::system_error with the system's reason when it cannot be taken.
  static DirectoryLock Acquire(const std::filesystem::path& directory);

  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&&) = delete;
  DirectoryLock(const DirectoryLock&) = delete;
  ~DirectoryLock();

 private:
  explicit DirectoryLock(std::intptr_t handle) : handle_(handle) {}

  static constexpr std::intptr_t kReleased = -1;
  std::intptr_t handle_;
};

}  // namespace homofon::platform
