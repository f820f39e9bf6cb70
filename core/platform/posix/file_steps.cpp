// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/file_steps.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/text/utf8_path.h"

namespace homofon::platform {
namespace {

// Provides the separate steps for writing a file and putting it in place: create, write, flush,
// rename, copy, remove and sync the folder. Creating, writing, flushing and renaming throw
// std::system_error through ThrowErrno, while RemoveFile returns false and SyncDirectory stays
// silent. KeepCopy tries a hard link first and falls back on CopyBytes, which writes through
// NewFile as well. FlushAndClose is what syncs a NewFile; its destructor only closes the
// descriptor and leaves the file where it is.
[[noreturn]] void ThrowErrno(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// For a file system without hard links: the bytes of `file` into a new `copy`.
void CopyBytes(const std::filesystem::path& file, const std::filesystem::path& copy) {
  // O_NONBLOCK lets a FIFO without a writer open at once, to be refused by the S_ISREG check below
  // instead of blocking here.
  const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (in < 0) ThrowErrno(errno, "cannot read " + PathToUtf8(file));
  struct stat info {};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(in);
    ThrowErrno(EINVAL, "cannot keep a copy of " + PathToUtf8(file) + ", not a regular file");
  }
  NewFile out = NewFile::Create(copy, static_cast<std::filesystem::perms>(info.st_mode & 0777));
  std::vector<std::uint8_t> buffer(1 << 16);
  // A read may return less than the buffer holds, so only 0 ends the loop: 100000 bytes may come
  // as 65536, then 34464, then 0.
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(in);
      ThrowErrno(error, "cannot read " + PathToUtf8(file));
    }
    if (got == 0) break;
    out.Write({buffer.data(), static_cast<std::size_t>(got)});
  }
  ::close(in);
  out.FlushAndClose();
}

}  // namespace

// O_EXCL makes a taken name an error, so a file that gets past the open is this call's own and may
// be unlinked when fchmod fails.
NewFile NewFile::Create(const std::filesystem::path& file, std::filesystem::perms permissions) {
  const auto mode = static_cast<mode_t>(permissions & std::filesystem::perms::mask);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) ThrowErrno(errno, "cannot create " + PathToUtf8(file));
  // The umask may have taken bits away; the caller's permissions are the ones meant.
  if (::fchmod(fd, mode) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(file.c_str());
    ThrowErrno(error, "cannot set the permissions of " + PathToUtf8(file));
  }
  return NewFile(fd, file);
}

NewFile::~NewFile() {
  if (handle_ != kClosed) ::close(static_cast<int>(handle_));
}

// May write fewer bytes than given and returns how many, so the caller goes on from there. A
// result of 0 becomes EIO rather than a retry, which could loop forever; an empty span therefore
// must not be passed.
std::size_t NewFile::WriteSome(std::span<const std::uint8_t> bytes) {
  for (;;) {
    const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    ThrowErrno(n < 0 ? errno : EIO, "cannot write " + PathToUtf8(name_));
  }
}

void NewFile::FlushAndClose() {
  // The handle is given up before anything can throw, so the destructor does not close the same
  // number again, which another open might have received by then.
  const int fd = static_cast<int>(std::exchange(handle_, kClosed));
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    ThrowErrno(error, "cannot flush " + PathToUtf8(name_));
  }
  if (::close(fd) != 0) ThrowErrno(errno, "cannot close " + PathToUtf8(name_));
}

void RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  // These three errors say that the kernel or file system lacks the no-replace rename, so the link
  // below is tried. Anything else, such as EEXIST for a taken name, is final.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    ThrowErrno(errno, "cannot put " + PathToUtf8(to) + " in place");
  }
#endif
  // Without a no-replace rename, a hard link refuses a taken name just as well.
  if (::link(from.c_str(), to.c_str()) != 0) {
    ThrowErrno(errno, "cannot put " + PathToUtf8(to) + " in place");
  }
  ::unlink(from.c_str());
}

void RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0)
    ThrowErrno(errno, "cannot replace " + PathToUtf8(to));
}

// After a successful link both names share one inode, so the copy keeps the old content only while
// the original is replaced by rename, not written in place.
void KeepCopy(const std::filesystem::path& file, const std::filesystem::path& copy) {
  if (::link(file.c_str(), copy.c_str()) == 0) return;
  // A taken name would stop CopyBytes too, since NewFile::Create refuses it; other link errors are
  // worth the byte copy.
  if (errno == EEXIST) ThrowErrno(errno, "cannot create " + PathToUtf8(copy));
  CopyBytes(file, copy);
}

bool RemoveFile(const std::filesystem::path& file) noexcept { return ::unlink(file.c_str()) == 0; }

// Syncing a file does not by itself make its directory entry durable; this asks for that after a
// rename, as a best effort.
void SyncDirectory(const std::filesystem::path& directory) noexcept {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace homofon::platform
