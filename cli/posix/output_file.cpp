// -o on POSIX: mkstemp beside the target, fsync, rename; a device or a pipe
// is written directly.
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace homofon::cli {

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

}  // namespace

std::optional<ReplacementFile> ReplacementFile::Create(const std::filesystem::path& named,
                                                       std::string& error) {
  struct stat existing {};
  if (::stat(named.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
    const int fd = ::open(named.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      error = std::strerror(errno);
      return std::nullopt;
    }
    return ReplacementFile(named, {}, fd);
  }
  const std::optional<std::filesystem::path> destination = LinkDestination(named);
  if (!destination) {
    error = std::strerror(ELOOP);
    return std::nullopt;
  }
  const std::filesystem::path& target = *destination;
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // A hidden name, so that a directory listing during a long run does not
  // show it as a result.
  std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  return ReplacementFile(target, pattern, fd);
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool ReplacementFile::Commit(std::string& error) {
  if (temporary_.empty()) {
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) error = std::strerror(errno);
    return closed == 0;
  }
  struct stat existing {};
  mode_t mode = 0;
  if (::stat(target_.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const bool written = ::fchmod(fd_, mode) == 0 && ::fsync(fd_) == 0;
  const int closed = ::close(fd_);
  fd_ = -1;
  if (!written || closed != 0 || ::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = std::strerror(errno);
    return false;
  }
  temporary_.clear();
  return true;
}

}  // namespace homofon::cli
