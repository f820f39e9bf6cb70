#include "core/platform/directory_lock.h"

#include <windows.h>

#include <system_error>
#include <utility>

namespace homofon::platform {

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept
    : handle_(std::exchange(other.handle_, kReleased)) {}

DirectoryLock DirectoryLock::Acquire(const std::filesystem::path& directory) {
  // A directory cannot be opened without sharing, so the lock is a file in
  // it that only one process may hold open; the system deletes it when the
  // last handle closes, also when the process is killed.
  const std::filesystem::path file = directory / L".homofon-lock";
  for (;;) {
    const HANDLE handle =
        ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
      return DirectoryLock(reinterpret_cast<std::intptr_t>(handle));
    const DWORD error = ::GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) {
      throw std::system_error(static_cast<int>(error), std::system_category(),
                              "cannot lock " + directory.string());
    }
    ::Sleep(20);
  }
}

DirectoryLock::~DirectoryLock() {
  if (handle_ != kReleased) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace homofon::platform
