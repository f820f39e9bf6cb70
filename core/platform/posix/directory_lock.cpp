#include "core/platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace homofon::platform {

DirectoryLock DirectoryLock::Acquire(const std::filesystem::path& directory) {
  // The lock sits on the directory itself, so it leaves no file behind and
  // the system lets go of it when the process ends, however it ends.
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    throw std::system_error(errno, std::generic_category(), "cannot open " + directory.string());
  }
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), "cannot lock " + directory.string());
  }
  return DirectoryLock(fd);
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept
    : handle_(std::exchange(other.handle_, kReleased)) {}

DirectoryLock::~DirectoryLock() {
  if (handle_ != kReleased) ::close(static_cast<int>(handle_));
}

}  // namespace homofon::platform
