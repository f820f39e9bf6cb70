// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error/error.h"

// What the filter needs from the operating system, by descriptor: the C
// runtime's descriptors on Windows, the system's own on POSIX. Names arrive
// as UTF-8 and are opened by their native name on both.
namespace homofon {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Opens the file named `utf8_name` for reading, as bytes. The descriptor is
// not passed on to child processes. A directory, or a file that cannot be
// opened, is an error (kInput) with the system's reason.
Expected<int> OpenForReading(const std::string& utf8_name);
void CloseDescriptor(int fd);

// Reads up to `size` bytes into `buffer`, trying again when a signal
// interrupts: the count read, 0 at the end; the error (kInput) gives the
// system's reason.
Expected<std::size_t> ReadSome(int fd, char* buffer, std::size_t size);

// Writes some of `bytes` to `fd` (standard output reaches a console as
// characters): the count written, or -1 with errno set. EPIPE means that the
// reader of a pipe has gone, on every system. The one call here that keeps
// errno: DescriptorSink turns it into an Error, and the progress lines that
// call it directly let a failed write pass.
std::ptrdiff_t WriteSome(int fd, std::string_view bytes);

// The size of the regular file open as `fd`; nothing for a pipe, a device or
// a terminal, whose end is not known in advance.
std::optional<std::uint64_t> RegularFileSize(int fd);

// What shows that a regular file changed: its size and when it was last
// written, to the system's precision.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t written = 0;

  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// The stamp of the regular file open as `fd`; nothing for a pipe, a device
// or a terminal.
std::optional<FileStamp> RegularFileStamp(int fd);

// Where the regular file open as `fd` now stands, so that what follows can
// be read again from there (SeekTo); nothing for a pipe, a terminal or a
// device, which give their bytes once.
std::optional<std::uint64_t> RereadablePosition(int fd);
// Moves the reading of `fd` to `offset`; the error (kInput) gives the
// system's reason.
Expected<void> SeekTo(int fd, std::uint64_t offset);

// A file for this run alone, in the system's folder for temporary files,
// open for reading and writing by this user only: it has no name that stays,
// and the system removes it when it is closed or the program ends, however it
// ends. The error (kSystem) gives the system's reason.
Expected<int> OpenScratchFile();

// Whether `terminal_fd` is a terminal that can take a line rewritten in
// place ("\r" and "erase to the end of the line") while `output_fd` does not
// write to that same terminal: a line rewritten there would land in the
// middle of the output.
bool IsTerminalApartFrom(int terminal_fd, int output_fd);

// The columns of the terminal `fd` shows; nothing when it is none, or does
// not say.
std::optional<int> TerminalColumns(int fd);

// A write to a pipe whose reader has gone would end the process with a
// signal where the system sends one; while this lives, the write fails with
// EPIPE instead, which every command takes as a quiet end.
class BrokenPipeAsError {
 public:
  BrokenPipeAsError();
  ~BrokenPipeAsError();
  BrokenPipeAsError(const BrokenPipeAsError&) = delete;
  BrokenPipeAsError& operator=(const BrokenPipeAsError&) = delete;

 private:
  void (*previous_)(int) = nullptr;
};

}  // namespace homofon
