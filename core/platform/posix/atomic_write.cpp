// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace homofon::platform {
namespace {

[[noreturn]] void ThrowErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Owns the temporary file until it has been renamed into place; if anything
// fails before that, it closes and removes it so no stray file remains.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    // A leading dot keeps the half-written file out of sight of anyone listing
    // the directory; mkstemp opens it with O_EXCL, so two writers never share one.
    name_ = (DirectoryOf(target) / ("." + target.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkstemp(name_.data());
    if (fd_ < 0) {
      const int error = errno;
      name_.clear();
      ThrowErrno(error, "cannot create a temporary file beside " + target.string());
    }
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }

  void Write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        ThrowErrno(errno, "cannot write " + name_);
      }
      done += static_cast<std::size_t>(n);
    }
  }

  void Finish(std::filesystem::perms permissions) {
    const auto mode = static_cast<mode_t>(permissions & std::filesystem::perms::mask);
    if (::fchmod(fd_, mode) != 0) ThrowErrno(errno, "cannot set the permissions of " + name_);
    if (::fsync(fd_) != 0) ThrowErrno(errno, "cannot flush " + name_);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) ThrowErrno(errno, "cannot close " + name_);
  }

  void RenameTo(const std::filesystem::path& target) {
    if (::rename(name_.c_str(), target.c_str()) != 0) {
      ThrowErrno(errno, "cannot replace " + target.string());
    }
    name_.clear();
  }

 private:
  std::string name_;
  int fd_ = -1;
};

// Makes the rename itself durable; a failure here leaves a complete file in
// place, so it is not worth an error.
void SyncDirectoryOf(const std::filesystem::path& file) {
  const int fd = ::open(DirectoryOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                         std::filesystem::perms permissions) {
  TemporaryFile temporary(file);
  temporary.Write(bytes);
  temporary.Finish(permissions);
  temporary.RenameTo(file);
  SyncDirectoryOf(file);
}

}  // namespace homofon::platform
