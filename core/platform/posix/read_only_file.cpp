// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace homofon::platform {

static_assert(sizeof(off_t) >= 8, "offsets past 2 GiB must be representable");

Expected<ReadOnlyFile> ReadOnlyFile::Open(const std::filesystem::path& file) {
  // Non-blocking, so that a FIFO with no writer opens at once and is then
  // turned away as not a regular file instead of hanging the caller.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    const bool missing = error == ENOENT || error == ENOTDIR;
    return Fail(missing ? ErrorKind::kMissing : ErrorKind::kSystem, std::strerror(error));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    ::close(fd);
    return Fail(ErrorKind::kSystem, "it is not a regular file");
  }
  return ReadOnlyFile(fd, static_cast<std::uint64_t>(info.st_size));
}

void ReadOnlyFile::Close() noexcept {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
  handle_ = kClosed;
}

std::size_t ReadOnlyFile::ReadSomeAt(std::uint64_t offset, std::uint8_t* out,
                                     std::size_t length) const {
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return 0;
  for (;;) {
    const ssize_t got = ::pread(static_cast<int>(handle_), out, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    return got < 0 ? 0 : static_cast<std::size_t>(got);
  }
}

}  // namespace homofon::platform
