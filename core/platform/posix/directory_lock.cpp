// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "core/text/utf8_path.h"

namespace homofon::platform {

DirectoryLock DirectoryLock::Acquire(const std::filesystem::path& directory,
                                     std::chrono::milliseconds limit,
                                     const std::function<void()>& waiting) {
  // The lock sits on the directory itself, so it leaves no file behind and
  // the system lets go of it when the process ends, however it ends.
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), "cannot open " + PathToUtf8(directory));
  }
  LockWait wait(directory, limit, waiting);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    try {
      if (error != EWOULDBLOCK) {
        throw std::system_error(error, std::generic_category(),
                                "cannot lock " + PathToUtf8(directory));
      }
      wait.Pause();
    } catch (...) {
      ::close(fd);
      throw;
    }
  }
  return DirectoryLock(fd);
}

DirectoryLock::~DirectoryLock() {
  if (handle_ != kReleased) ::close(static_cast<int>(handle_));
}

}  // namespace homofon::platform
