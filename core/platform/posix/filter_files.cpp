// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/filter_files.h"
#include "core/text/utf8_path.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

namespace homofon {

// Wraps the system calls for reading, writing and seeking on plain descriptors, for scratch files
// and for questions about terminals. Opening, reading and seeking report failure as an Expected
// with the errno text, the size, stamp and position queries as an empty optional, and WriteSome as
// a negative count with errno left set. Descriptors returned here belong to the caller, who ends
// them with CloseDescriptor.
Expected<int> OpenForReading(const std::string& utf8_name) {
  // Said as it is, where opening a directory would succeed and only reading
  // it fail.
  std::error_code ignored;
  if (std::filesystem::is_directory(utf8_name, ignored)) {
    return Fail(ErrorKind::kInput, std::strerror(EISDIR));
  }
  const int fd = ::open(utf8_name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(ErrorKind::kInput, std::strerror(errno));
  return fd;
}

void CloseDescriptor(int fd) { ::close(fd); }

// A result of 0 is the end of the input, not an error, provided size is not 0.
Expected<std::size_t> ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return Fail(ErrorKind::kInput, std::strerror(errno));
  }
}

std::ptrdiff_t WriteSome(int fd, std::string_view bytes) {
  for (;;) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    return written;
  }
}

std::optional<std::uint64_t> RegularFileSize(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

// The time is widened to 64 bits before it is scaled to nanoseconds: 2 s and 5 ns give
// 2'000'000'005, already past 31 bits.
std::optional<FileStamp> RegularFileStamp(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) return std::nullopt;
  return FileStamp{
      static_cast<std::uint64_t>(info.st_size),
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// Gives the current offset rather than 0, because a descriptor may arrive partly read; a caller
// that rereads goes back to this point with SeekTo. Pipes and terminals give nothing.
std::optional<std::uint64_t> RereadablePosition(int fd) {
  if (!RegularFileSize(fd)) return std::nullopt;
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (position < 0) return std::nullopt;
  return static_cast<std::uint64_t>(position);
}

Expected<void> SeekTo(int fd, std::uint64_t offset) {
  if (::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return Fail(ErrorKind::kInput, std::strerror(errno));
  }
  return {};
}

Expected<int> OpenScratchFile() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  // temp_directory_path fails when, for example, TMPDIR names a folder that does not exist.
  const std::string where = error ? std::string("/tmp") : PathToUtf8(folder);
  // A file without a name at all where the file system allows one; else a
  // name removed at once, so that nothing is left for an interrupt to clean.
  int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  std::string pattern = where + "/.homofon-cli.XXXXXX";
  // mkostemp writes the chosen name over the X's in pattern, which is why the unlink below can use
  // it.
  fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    return Fail(ErrorKind::kSystem,
                "cannot make a temporary file in " + where + ": " + std::strerror(errno));
  }
  ::unlink(pattern.c_str());
  return fd;
}

// True when text sent to terminal_fd will not mix with the output: output that is no terminal
// always passes, and two terminals are told apart by device number.
bool IsTerminalApartFrom(int terminal_fd, int output_fd) {
  struct stat terminal {};
  struct stat output {};
  if (::isatty(terminal_fd) != 1 || ::fstat(terminal_fd, &terminal) != 0) return false;
  if (::isatty(output_fd) != 1 || ::fstat(output_fd, &output) != 0) return true;
  // /dev/tty is the controlling terminal under another name.
  struct stat controlling {};
  // Output opened as /dev/tty carries that device's own number, which would never match the real
  // terminal's, so it counts as not apart.
  const bool output_is_controlling =
      ::stat("/dev/tty", &controlling) == 0 && output.st_rdev == controlling.st_rdev;
  return output.st_rdev != terminal.st_rdev && !output_is_controlling;
}

std::optional<int> TerminalColumns(int fd) {
  struct winsize size {};
  // A width of 0 means that the terminal does not know its size.
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return static_cast<int>(size.ws_col);
}

// With SIGPIPE ignored, writing to a pipe whose reader has gone fails with EPIPE instead of ending
// the process. The setting is process-wide, so nested objects must end in reverse order.
BrokenPipeAsError::BrokenPipeAsError() : previous_(std::signal(SIGPIPE, SIG_IGN)) {}
BrokenPipeAsError::~BrokenPipeAsError() { std::signal(SIGPIPE, previous_); }

}  // namespace homofon
