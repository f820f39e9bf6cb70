// SPDX-License-Identifier: GPL-3.0-or-later
// -o on POSIX: a new file beside the target (on Linux without a name until it
// is whole, else from mkstemp), fsync, rename; a device, a pipe or a standard
// stream is written directly.
#include "core/platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "core/platform/random_bytes.h"

namespace homofon {

namespace {

// The file that `named` leads to through symbolic links, whether it exists
// yet or not, as a shell's `>` would write it: the new file goes beside that
// file and replaces it, and the links stay. Nothing for a loop of links.
std::optional<std::filesystem::path> LinkDestination(const std::filesystem::path& named) {
  constexpr int kMostLinks = 40;
  std::filesystem::path path = named;
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) return path;
    const std::filesystem::path link = std::filesystem::read_symlink(path, error);
    if (error) return path;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return std::nullopt;
}

// The descriptor that `named` stands for by its very name: 1 for
// /dev/stdout, N for /dev/fd/N or /proc/self/fd/N. Opening such a name would
// start a new reading of the file from its beginning, or, where it leads to
// a file, lead the caller to replace it.
std::optional<int> DescriptorNamed(const std::filesystem::path& named) {
  const std::string name = named.lexically_normal().native();
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const std::string& prefix :
       {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
        std::string("/proc/thread-self/fd/"), "/proc/" + std::to_string(::getpid()) + "/fd/"}) {
    if (!name.starts_with(prefix)) continue;
    const std::string number = name.substr(prefix.size());
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    return std::stoi(number);
  }
  return std::nullopt;
}

// The standard stream (1 or 2) that is open on the same file as `file`.
std::optional<int> StandardStreamOn(const struct stat& file) {
  for (const int fd : {1, 2}) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && stream.st_dev == file.st_dev && stream.st_ino == file.st_ino) {
      return fd;
    }
  }
  return std::nullopt;
}

// A descriptor of its own for writing through the open descriptor `fd`: the
// same open file, so that writes go on from its position, in its mode of
// appending.
Expected<int> WriteThrough(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
    return Fail(ErrorKind::kOutput,
                flags < 0 ? std::strerror(errno) : "it is open for reading only");
  }
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) {
    return Fail(ErrorKind::kOutput, std::strerror(errno));
  }
  return copy;
}

// Gives the file open as `fd` the owner and group of `old`, as far as this
// user may: root keeps both; anyone else keeps at least a group that they
// belong to. What cannot be kept is not a failure: a shell's `>` keeps the
// file, and the owner, that was there, but a new file is the writer's.
void KeepOwner(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid)) return;
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  if (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // The group stays the writer's.
  }
}

// The name by which the kernel lets an open file be linked into a directory.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A new file in `directory` with no name at all, where the system has them
// (Linux's O_TMPFILE) and /proc to link one by: killed before Commit names
// it, the process leaves nothing. -1 where not; the caller then makes a
// named one, which also says why the folder refuses new files, if it does.
int OpenUnnamed(const std::filesystem::path& directory) {
#ifdef O_TMPFILE
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::access(DescriptorPath(fd).c_str(), F_OK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
#else
  (void)directory;
  return -1;
#endif
}

// A hidden name beside `target` that no file has yet: the rename that makes
// the new file OUT goes from it.
std::filesystem::path HiddenNameBeside(const std::filesystem::path& target) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::array<std::uint8_t, 6> bytes{};
  platform::FillRandomBytes(bytes);
  std::string suffix;
  for (const std::uint8_t byte : bytes) suffix += kChars[byte % (sizeof kChars - 1)];
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  return directory / ("." + target.filename().native() + "." + suffix);
}

// Gives the unnamed file open as `fd`, now whole, a hidden name beside
// `target` for the one step of the rename; `removal` takes it away should an
// interrupt come between the two.
Expected<std::filesystem::path> NameBeside(int fd, const std::filesystem::path& target,
                                           std::unique_ptr<RemovedOnInterrupt>& removal) {
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path name;
    try {
      name = HiddenNameBeside(target);
    } catch (const std::system_error& error) {
      return Fail(ErrorKind::kOutput, error.what());
    }
    removal = std::make_unique<RemovedOnInterrupt>(name);
    if (::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
      return name;
    }
    const int error = errno;
    removal.reset();
    // A name that another file took meanwhile: another is drawn.
    if (error != EEXIST || attempt == 8) return Fail(ErrorKind::kOutput, std::strerror(error));
  }
}

}  // namespace

Expected<ReplacementFile> ReplacementFile::Create(const std::filesystem::path& named,
                                                  OutputReaders readers) {
  if (const std::optional<int> stream = DescriptorNamed(named);
      stream && ::fcntl(*stream, F_GETFD) >= 0) {
    const Expected<int> fd = WriteThrough(*stream);
    if (!fd) return tl::unexpected(fd.error());
    return ReplacementFile(named, {}, *fd, false);
  }
  struct stat existing {};
  const bool exists = ::stat(named.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    const int fd = ::open(named.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      return Fail(ErrorKind::kOutput, std::strerror(errno));
    }
    return ReplacementFile(named, {}, fd, false);
  }
  if (exists) {
    if (const std::optional<int> stream = StandardStreamOn(existing)) {
      const Expected<int> fd = WriteThrough(*stream);
      if (!fd) return tl::unexpected(fd.error());
      return ReplacementFile(named, {}, *fd, false);
    }
    if (::faccessat(AT_FDCWD, named.c_str(), W_OK, AT_EACCESS) != 0) {
      return Fail(ErrorKind::kOutput, std::strerror(errno));
    }
    if (existing.st_nlink > 1) {
      return Fail(ErrorKind::kOutput, kOtherNamesRefusal);
    }
  }
  const std::optional<std::filesystem::path> destination = LinkDestination(named);
  if (!destination) {
    return Fail(ErrorKind::kOutput, std::strerror(ELOOP));
  }
  const std::filesystem::path& target = *destination;
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  if (const int unnamed = OpenUnnamed(directory); unnamed >= 0) {
    ReplacementFile file(target, {}, unnamed, true);
    file.readers_ = readers;
    return file;
  }
  // A hidden name, so that a directory listing during a long run does not
  // show it as a result.
  std::string pattern = (directory / ("." + target.filename().native() + ".XXXXXX")).native();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    const int error = errno;
    if (error == EACCES || error == EPERM || error == EROFS) {
      return Fail(ErrorKind::kOutput, FolderRefusal(directory, std::strerror(error)));
    }
    return Fail(ErrorKind::kOutput, std::strerror(error));
  }
  ReplacementFile file(target, pattern, fd, true);
  file.readers_ = readers;
  return file;
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

Expected<void> ReplacementFile::Commit() {
  if (!replaces_) {
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) return Fail(ErrorKind::kOutput, std::strerror(errno));
    return {};
  }
  struct stat existing {};
  mode_t mode = 0;
  if (::stat(target_.c_str(), &existing) == 0) {
    mode = readers_ == OutputReaders::kOwnerOnly ? 0600 : existing.st_mode & 07777;
    KeepOwner(fd_, existing);
  } else if (readers_ == OutputReaders::kOwnerOnly) {
    mode = 0600;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) {
    const int error = errno;
    ::close(fd_);
    fd_ = -1;
    return Fail(ErrorKind::kOutput, std::strerror(error));
  }
  if (temporary_.empty()) {
    Expected<std::filesystem::path> named = NameBeside(fd_, target_, removal_);
    if (!named) {
      ::close(fd_);
      fd_ = -1;
      return tl::unexpected(named.error());
    }
    temporary_ = std::move(*named);
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    return Fail(ErrorKind::kOutput, std::strerror(errno));
  }
  temporary_.clear();
  removal_->Release();
  return {};
}

}  // namespace homofon
