// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace homofon::platform {

// The wait for another writer ran out: what() says so in its own words,
// without a system's name for a timeout ("Connection timed out" on one,
// "Unknown error" on another) after them.
class LockWaitOver : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Holds the writers' lock of a directory: writers of one directory take
// turns. Readers never take it. Let go when the object goes away, or when the
// process ends in any way.
class DirectoryLock {
 public:
  // Takes the lock of `directory`, which must exist. Only a lock that another
  // writer holds is waited for, at most `limit`; `waiting` (when set) is
  // called once when the wait passes a second. Throws std::system_error with
  // the system's reason when the lock cannot be taken for any other reason,
  // at once, and LockWaitOver when the limit passes.
  static DirectoryLock Acquire(const std::filesystem::path& directory,
                               std::chrono::milliseconds limit,
                               const std::function<void()>& waiting);

  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&&) = delete;
  DirectoryLock(const DirectoryLock&) = delete;
  ~DirectoryLock();

 private:
  explicit DirectoryLock(std::intptr_t handle) : handle_(handle) {}

  static constexpr std::intptr_t kReleased = -1;
  std::intptr_t handle_;
};

// The wait for a lock that another writer holds, shared by both systems:
// tells the caller once after a second, and ends in an error at the limit.
class LockWait {
 public:
  LockWait(const std::filesystem::path& directory, std::chrono::milliseconds limit,
           const std::function<void()>& waiting);

  // Sleeps a little before the next try; throws LockWaitOver once the limit
  // has passed.
  void Pause();

 private:
  std::filesystem::path directory_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::milliseconds limit_;
  std::function<void()> waiting_;
  bool told_ = false;
};

}  // namespace homofon::platform
