// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/filter_files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "core/text/utf8_path.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace homofon {

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) == FILE_TYPE_CHAR &&
         ::GetConsoleMode(handle, &mode);
}

// The errno for a write that failed with the system's `error`.
int ErrorNumberOf(DWORD error) {
  switch (error) {
    // Windows says "the pipe is being closed", wine "no process is on the
    // other end of the pipe".
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    default:
      return EIO;
  }
}

unsigned int Clamp(std::size_t size) {
  return static_cast<unsigned int>(std::min<std::size_t>(size, INT_MAX));
}

}  // namespace

Expected<int> OpenForReading(const std::string& utf8_name) {
  // Said as it is, where opening a directory would only be denied.
  const std::filesystem::path name = PathFromUtf8(utf8_name);
  std::error_code ignored;
  if (std::filesystem::is_directory(name, ignored)) {
    return Fail(ErrorKind::kInput, std::strerror(EISDIR));
  }
  const int fd = ::_wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return Fail(ErrorKind::kInput, std::strerror(errno));
  return fd;
}

void CloseDescriptor(int fd) { ::_close(fd); }

Expected<std::size_t> ReadSome(int fd, char* buffer, std::size_t size) {
  const int got = ::_read(fd, buffer, Clamp(size));
  if (got < 0) return Fail(ErrorKind::kInput, std::strerror(errno));
  return static_cast<std::size_t>(got);
}

std::ptrdiff_t WriteSome(int fd, std::string_view bytes) {
  // A console takes characters, not bytes: the entry point has put a stream
  // buffer under std::cout that hands them over as UTF-16.
  static const bool output_is_console = IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE));
  if (fd == kStandardOutput && output_is_console) {
    if (!std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush()) {
      errno = EIO;
      return -1;
    }
    return static_cast<std::ptrdiff_t>(bytes.size());
  }
  // Straight to the system: the C runtime's write reports a pipe whose
  // reader has gone as EINVAL, and then keeps no trace of why.
  DWORD written = 0;
  if (!::WriteFile(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), bytes.data(),
                   Clamp(bytes.size()), &written, nullptr)) {
    errno = ErrorNumberOf(::GetLastError());
    return -1;
  }
  return static_cast<std::ptrdiff_t>(written);
}

std::optional<std::uint64_t> RegularFileSize(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  LARGE_INTEGER size{};
  if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK ||
      !::GetFileSizeEx(handle, &size) || size.QuadPart < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::optional<FileStamp> RegularFileStamp(int fd) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  LARGE_INTEGER size{};
  FILETIME written{};
  if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK ||
      !::GetFileSizeEx(handle, &size) || size.QuadPart < 0 ||
      !::GetFileTime(handle, nullptr, nullptr, &written)) {
    return std::nullopt;
  }
  return FileStamp{static_cast<std::uint64_t>(size.QuadPart),
                   static_cast<std::int64_t>((std::uint64_t{written.dwHighDateTime} << 32) |
                                             written.dwLowDateTime)};
}

std::optional<std::uint64_t> RereadablePosition(int fd) {
  if (!RegularFileSize(fd)) return std::nullopt;
  const __int64 position = ::_lseeki64(fd, 0, SEEK_CUR);
  if (position < 0) return std::nullopt;
  return static_cast<std::uint64_t>(position);
}

Expected<void> SeekTo(int fd, std::uint64_t offset) {
  if (::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) < 0) {
    return Fail(ErrorKind::kInput, std::strerror(errno));
  }
  return {};
}

Expected<int> OpenScratchFile() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) {
    return Fail(ErrorKind::kSystem, "cannot find the folder for temporary files");
  }
  wchar_t name[MAX_PATH + 1] = {};
  if (::GetTempFileNameW(folder, L"hom", 0, name) == 0) {
    return Fail(ErrorKind::kSystem,
                "cannot make a temporary file in " + PathToUtf8(std::filesystem::path(folder)));
  }
  // Removed by the system when the last handle closes, however the program
  // ends; no other process may open it meanwhile.
  const HANDLE handle =
      ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    ::DeleteFileW(name);
    return Fail(ErrorKind::kSystem,
                "cannot make a temporary file in " + PathToUtf8(std::filesystem::path(folder)));
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    return Fail(ErrorKind::kSystem, "cannot make a temporary file");
  }
  return fd;
}

bool IsTerminalApartFrom(int terminal_fd, int output_fd) {
  // A process has one console: output that goes to a console goes to that
  // of the terminal too.
  if (IsConsole(reinterpret_cast<HANDLE>(::_get_osfhandle(output_fd)))) return false;
  // The progress line erases with an escape sequence, which a console obeys
  // only once asked to; one that refuses shows no progress line.
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(terminal_fd));
  DWORD mode = 0;
  if (!IsConsole(handle) || !::GetConsoleMode(handle, &mode)) return false;
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

std::optional<int> TerminalColumns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (!IsConsole(handle) || !::GetConsoleScreenBufferInfo(handle, &info)) return std::nullopt;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? std::optional<int>(columns) : std::nullopt;
}

// Windows has no SIGPIPE: a write to a pipe without a reader already fails
// with EPIPE.
BrokenPipeAsError::BrokenPipeAsError() = default;
BrokenPipeAsError::~BrokenPipeAsError() = default;

}  // namespace homofon
