// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/directory_lock.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#include "core/text/utf8_path.h"

namespace homofon::platform {

namespace {

// A lock file that another writer has just let go of is deleted when its
// handle closes; until then it refuses to open with "access denied". That
// lasts a moment, so a denial that goes on longer is a real one.
constexpr std::chrono::seconds kDeletionMoment(2);

[[noreturn]] void Fail(DWORD error, const std::string& what) {
  throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

}  // namespace

DirectoryLock DirectoryLock::Acquire(const std::filesystem::path& directory,
                                     std::chrono::milliseconds limit,
                                     const std::function<void()>& waiting) {
  // A directory cannot be opened without sharing, so the lock is a file in
  // it that only one process may hold open; the system deletes it when the
  // last handle closes, also when the process is killed.
  const std::filesystem::path file = directory / L".homofon-lock";
  LockWait wait(directory, limit, waiting);
  LockWait deletion(directory, std::min<std::chrono::milliseconds>(limit, kDeletionMoment), {});
  for (;;) {
    const HANDLE handle =
        ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
      return DirectoryLock(reinterpret_cast<std::intptr_t>(handle));
    const DWORD error = ::GetLastError();
    if (error == ERROR_SHARING_VIOLATION) {
      // Another writer holds it open.
      wait.Pause();
      continue;
    }
    if (error != ERROR_ACCESS_DENIED) Fail(error, "cannot lock " + PathToUtf8(directory));
    // Access denied: a folder that refuses new files, a folder or a
    // read-only file under the lock's name, or a lock file being deleted.
    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD why = ::GetLastError();
      if (why == ERROR_FILE_NOT_FOUND || why == ERROR_PATH_NOT_FOUND) {
        Fail(error, "cannot create " + PathToUtf8(file));
      }
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      Fail(error, "cannot lock " + PathToUtf8(directory) + ": " + PathToUtf8(file) +
                      " is a folder, where the lock file goes");
    } else if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      Fail(error, "cannot open " + PathToUtf8(file) + ", which is read-only");
    }
    try {
      deletion.Pause();
    } catch (const LockWaitOver&) {
      Fail(error, "cannot open " + PathToUtf8(file));
    }
  }
}

DirectoryLock::~DirectoryLock() {
  if (handle_ != kReleased) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace homofon::platform
