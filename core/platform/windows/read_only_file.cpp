// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/read_only_file.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

namespace homofon::platform {
namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

// Words for why a file did not open; the command line shows them after the
// library's name.
std::string DescribeError(DWORD error) {
  if (IsMissing(error)) return "no such file or directory";
  if (error == ERROR_ACCESS_DENIED) return "access denied";
  if (error == ERROR_SHARING_VIOLATION) return "another program holds it open";
  return "Windows error " + std::to_string(error);
}

}  // namespace

Expected<ReadOnlyFile> ReadOnlyFile::Open(const std::filesystem::path& file) {
  // Others may go on reading, writing and replacing the file while it is
  // open, as on POSIX: a key being rewritten must not fail because a window
  // holds the old one. Without FILE_FLAG_BACKUP_SEMANTICS a directory does not
  // open at all.
  const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return Fail(IsMissing(error) ? ErrorKind::kMissing : ErrorKind::kSystem, DescribeError(error));
  }
  // Closed by its destructor when it is turned away.
  ReadOnlyFile opened(reinterpret_cast<std::intptr_t>(handle), 0);
  // NUL, CON, COM1 and their kind open as character devices, pipes as pipes:
  // only a file on a disk is read.
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(handle) != FILE_TYPE_DISK ||
      !::GetFileInformationByHandle(handle, &information) ||
      (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return Fail(ErrorKind::kSystem, "it is not a regular file");
  }
  opened.size_ = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  return opened;
}

void ReadOnlyFile::Close() noexcept {
  if (handle_ != kClosed) ::CloseHandle(AsHandle(handle_));
  handle_ = kClosed;
}

std::size_t ReadOnlyFile::ReadSomeAt(std::uint64_t offset, std::uint8_t* out,
                                     std::size_t length) const {
  // The offset travels in the OVERLAPPED structure, so the read is
  // positional even though the handle is synchronous.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(length, DWORD{1} << 30));
  DWORD got = 0;
  if (!::ReadFile(AsHandle(handle_), out, wanted, &got, &at)) return 0;
  return got;
}

}  // namespace homofon::platform
