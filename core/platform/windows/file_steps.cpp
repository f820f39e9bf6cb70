// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/file_steps.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <utility>

#include "core/text/utf8_path.h"

namespace homofon::platform {
namespace {

// The callers tell a taken name from other failures by std::errc, which the
// system category does not map on every compiler.
[[noreturn]] void ThrowLastError(const std::string& what) {
  const DWORD error = ::GetLastError();
  // CREATE_NEW reports a taken name as ERROR_FILE_EXISTS, a move without replacement as
  // ERROR_ALREADY_EXISTS; both become the one file_exists.
  if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
    throw std::system_error(std::make_error_code(std::errc::file_exists), what);
  }
  throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

HANDLE Native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

NewFile NewFile::Create(const std::filesystem::path& file, std::filesystem::perms) {
  // New files take the access rules the directory passes on.
  const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowLastError("cannot create " + PathToUtf8(file));
  return NewFile(reinterpret_cast<std::intptr_t>(handle), file);
}

// Closes the handle only; the file stays on the disk under its name.
NewFile::~NewFile() {
  if (handle_ != kClosed) ::CloseHandle(Native(handle_));
}

std::size_t NewFile::WriteSome(std::span<const std::uint8_t> bytes) {
  // WriteFile counts in 32 bits, so one call takes at most 1 GiB: a span of 5 GiB needs at least
  // five calls, each going on from the count returned.
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
  DWORD written = 0;
  // Zero bytes written counts as a failure, so a caller's loop cannot spin without progress;
  // `bytes` must therefore not be empty.
  if (!::WriteFile(Native(handle_), bytes.data(), wanted, &written, nullptr) || written == 0) {
    ThrowLastError("cannot write " + PathToUtf8(name_));
  }
  return written;
}

void NewFile::FlushAndClose() {
  // Marked closed before anything can throw, so that the destructor does not close the same handle
  // again.
  const HANDLE handle = Native(std::exchange(handle_, kClosed));
  if (!::FlushFileBuffers(handle)) {
    // CloseHandle may overwrite the last error, so the flush's own is kept and put back for
    // ThrowLastError.
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    ::SetLastError(error);
    ThrowLastError("cannot flush " + PathToUtf8(name_));
  }
  if (!::CloseHandle(handle)) ThrowLastError("cannot close " + PathToUtf8(name_));
}

void RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
    ThrowLastError("cannot put " + PathToUtf8(to) + " in place");
  }
}

void RenameReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails, so both names must be on one.
  if (!::MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ThrowLastError("cannot replace " + PathToUtf8(to));
  }
}

void KeepCopy(const std::filesystem::path& file, const std::filesystem::path& copy) {
  // A hard link copies no bytes, and still names the old contents once RenameReplacing has put
  // another file over `file`.
  if (::CreateHardLinkW(copy.c_str(), file.c_str(), nullptr)) return;
  // Reached where no link can be made; TRUE refuses a taken `copy`, which is thus never
  // overwritten.
  if (!::CopyFileW(file.c_str(), copy.c_str(), TRUE)) {
    ThrowLastError("cannot keep a copy of " + PathToUtf8(file));
  }
}

// False also when there was no such file.
bool RemoveFile(const std::filesystem::path& file) noexcept {
  return ::DeleteFileW(file.c_str()) != 0;
}

// MOVEFILE_WRITE_THROUGH already made each move durable.
void SyncDirectory(const std::filesystem::path&) noexcept {}

}  // namespace homofon::platform
