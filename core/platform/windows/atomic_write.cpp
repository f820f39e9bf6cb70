// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/atomic_write.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>

namespace homofon::platform {
namespace {

[[noreturn]] void ThrowLastError(const std::string& what) {
  throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

std::filesystem::path DirectoryOf(const std::filesystem::path& file) {
  return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// Owns the temporary file until it has been moved into place; if anything
// fails before that, it closes and deletes it so no stray file remains.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::filesystem::path& target) {
    // CREATE_NEW fails when the name is taken, so two writers never share a
    // file; a taken name is tried again with the next number.
    const std::filesystem::path directory = DirectoryOf(target);
    const unsigned long process = ::GetCurrentProcessId();
    const unsigned long long start = ::GetTickCount64();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
      wchar_t suffix[64];
      std::swprintf(suffix, std::size(suffix), L".%lx-%llx-%x.tmp", process, start, attempt);
      name_ = directory / (L"." + target.filename().wstring() + suffix);
      handle_ = ::CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle_ != INVALID_HANDLE_VALUE) return;
      if (::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    const DWORD error = ::GetLastError();
    name_.clear();
    ::SetLastError(error);
    ThrowLastError("cannot create a temporary file beside " + target.string());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    if (!name_.empty()) ::DeleteFileW(name_.c_str());
  }

  void Write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
      DWORD written = 0;
      if (!::WriteFile(handle_, bytes.data() + done, wanted, &written, nullptr) || written == 0) {
        ThrowLastError("cannot write " + name_.string());
      }
      done += written;
    }
  }

  void Finish() {
    if (!::FlushFileBuffers(handle_)) ThrowLastError("cannot flush " + name_.string());
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!::CloseHandle(handle)) ThrowLastError("cannot close " + name_.string());
  }

  void MoveTo(const std::filesystem::path& target) {
    // Write-through: the call returns once the move is on the disk, as the
    // directory's fsync does on POSIX.
    if (!::MoveFileExW(name_.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      ThrowLastError("cannot replace " + target.string());
    }
    name_.clear();
  }

 private:
  std::filesystem::path name_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

void WriteFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                         std::filesystem::perms /*permissions*/) {
  TemporaryFile temporary(file);
  temporary.Write(bytes);
  temporary.Finish();
  temporary.MoveTo(file);
}

}  // namespace homofon::platform
