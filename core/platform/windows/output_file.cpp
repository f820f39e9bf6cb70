// SPDX-License-Identifier: GPL-3.0-or-later
// -o on Windows: a new file beside the target, which the system deletes when
// it is closed until it is whole (so a process killed outright leaves
// nothing), flushed to the disk, then moved over the target in one step; a
// device or a pipe is written directly.
#include "core/platform/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>

#include "core/text/utf8_path.h"

namespace homofon {

namespace {

// The system's own words for `error`, with its number for a search.
std::string DescribeError(DWORD error) {
  if (error == ERROR_ACCESS_DENIED) return "access denied";
  if (error == ERROR_SHARING_VIOLATION) return "another program holds it open";
  if (error == ERROR_PATH_NOT_FOUND) return "no such directory";
  wchar_t* words = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&words), 0, nullptr);
  std::wstring text = length > 0 ? std::wstring(words, length) : std::wstring();
  if (words != nullptr) ::LocalFree(words);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.' ||
                           text.back() == L' ')) {
    text.pop_back();
  }
  const std::string number = "Windows error " + std::to_string(error);
  return text.empty() ? number : PathToUtf8(std::filesystem::path(text)) + " (" + number + ")";
}

enum class Kind { kFileOrNothing, kDeviceOrPipe, kConsole };

// Whether `target` is a name of the console, which names it whether the
// process has one or not.
bool IsConsoleName(const std::filesystem::path& target) {
  std::wstring name = target.native();
  if (name.starts_with(L"\\\\.\\")) name.erase(0, 4);
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
  return name == L"CON" || name == L"CONOUT$" || name == L"CONIN$";
}

// What `target` is, by its name or the type of the handle it opens to.
Kind KindOf(const std::filesystem::path& target) {
  if (IsConsoleName(target)) return Kind::kConsole;
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // No access asked: this only looks, and does not stop another program's
  // use. A console opens only for reading or for writing.
  HANDLE handle = ::CreateFileW(target.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    handle =
        ::CreateFileW(target.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
  }
  if (handle == INVALID_HANDLE_VALUE) return Kind::kFileOrNothing;
  const DWORD type = ::GetFileType(handle);
  DWORD mode = 0;
  const bool console = type == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
  ::CloseHandle(handle);
  if (console) return Kind::kConsole;
  return type != FILE_TYPE_DISK && type != FILE_TYPE_UNKNOWN ? Kind::kDeviceOrPipe
                                                             : Kind::kFileOrNothing;
}

// The file that `named` leads to when it is a symbolic link, so that the link
// stays and the file it names is replaced, as on Linux; `named` itself
// otherwise, or when the link leads nowhere. The system's final path of the
// file opened by the name tells, not the name's attributes: under wine a
// host's symbolic link shows no reparse point, but opens as the file it leads
// to.
std::filesystem::path LinkDestination(const std::filesystem::path& named) {
  const HANDLE handle =
      ::CreateFileW(named.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return named;
  std::wstring final_path(MAX_PATH, L'\0');
  DWORD length = 0;
  for (;;) {
    length = ::GetFinalPathNameByHandleW(handle, final_path.data(),
                                         static_cast<DWORD>(final_path.size()), 0);
    if (length < final_path.size()) break;
    final_path.resize(length + 1);
  }
  ::CloseHandle(handle);
  if (length == 0) return named;
  final_path.resize(length);
  return final_path;
}

// Why `target`, a file on a disk, may not be replaced, as a shell's `>` would
// refuse it or as a new file would change it; empty when it may (or does not
// exist).
std::string RefusalOf(const std::filesystem::path& target) {
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return "it is read-only";
  const HANDLE handle =
      ::CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION information{};
  const bool linked =
      ::GetFileInformationByHandle(handle, &information) && information.nNumberOfLinks > 1;
  ::CloseHandle(handle);
  if (linked) {
    return kOtherNamesRefusal;
  }
  return {};
}

// Whether the system deletes the file open as `handle` when it is closed.
bool DeleteWhenClosed(HANDLE handle, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

}  // namespace

Expected<ReplacementFile> ReplacementFile::Create(const std::filesystem::path& named,
                                                  OutputReaders readers) {
  // Windows keeps no mode: every new file here, the libraries' too, takes the
  // access rules that its folder gives new files.
  (void)readers;
  switch (KindOf(named)) {
    case Kind::kConsole:
      // Bytes written to a console show in its own code page, not as text:
      // standard output hands the console its characters.
      return Fail(ErrorKind::kOutput, "it is the console; leave out -o to see the output there");
    case Kind::kDeviceOrPipe: {
      const int fd = ::_wopen(named.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
      if (fd < 0) {
        return Fail(ErrorKind::kOutput, std::strerror(errno));
      }
      return ReplacementFile(named, {}, fd, false);
    }
    case Kind::kFileOrNothing:
      break;
  }
  const std::filesystem::path target = LinkDestination(named);
  if (std::string refusal = RefusalOf(target); !refusal.empty()) {
    return Fail(ErrorKind::kOutput, std::move(refusal));
  }
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // CREATE_NEW refuses a name that is taken, so two runs never share a file;
  // a taken name is tried again with the next number. Shared for deletion, so
  // that an interrupt can remove it while it is open; deleted by the system
  // when closed, until Commit, so that a process ended by TerminateProcess
  // (or a kill of wine's process) leaves nothing. Where the file system
  // cannot mark it so, the file is written all the same, as before.
  const unsigned long process = ::GetCurrentProcessId();
  const unsigned long long start = ::GetTickCount64();
  DWORD last_error = ERROR_FILE_EXISTS;
  for (unsigned attempt = 0; attempt < 100 && last_error == ERROR_FILE_EXISTS; ++attempt) {
    wchar_t suffix[64];
    std::swprintf(suffix, std::size(suffix), L".%lx-%llx-%x.tmp", process, start, attempt);
    std::filesystem::path temporary = directory / (L"." + target.filename().wstring() + suffix);
    const HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      last_error = ::GetLastError();
      continue;
    }
    const bool deleted_when_closed = DeleteWhenClosed(handle, true);
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
      ::CloseHandle(handle);
      ::DeleteFileW(temporary.c_str());
      return Fail(ErrorKind::kOutput, std::strerror(errno));
    }
    ReplacementFile file(target, std::move(temporary), fd, true);
    file.deleted_when_closed_ = deleted_when_closed;
    return file;
  }
  if (last_error == ERROR_ACCESS_DENIED) {
    return Fail(ErrorKind::kOutput, FolderRefusal(directory, DescribeError(last_error)));
  }
  return Fail(ErrorKind::kOutput, DescribeError(last_error));
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::_close(fd_);
  if (!temporary_.empty()) ::_wremove(temporary_.c_str());
}

Expected<void> ReplacementFile::Commit() {
  if (!replaces_) {
    const bool closed = ::_close(fd_) == 0;
    fd_ = -1;
    if (!closed) return Fail(ErrorKind::kOutput, std::strerror(errno));
    return {};
  }
  // The new file has the access rules that the directory gives new files;
  // Windows keeps no mode to carry over from the old one.
  const bool flushed = ::_commit(fd_) == 0;
  const int saved_errno = errno;
  // Whole now: it is to stay when closed. A file that cannot be kept would
  // be gone by the rename.
  if (flushed && deleted_when_closed_ &&
      !DeleteWhenClosed(reinterpret_cast<HANDLE>(::_get_osfhandle(fd_)), false)) {
    const DWORD error = ::GetLastError();
    ::_close(fd_);
    fd_ = -1;
    return Fail(ErrorKind::kOutput, DescribeError(error));
  }
  const bool closed = ::_close(fd_) == 0;
  fd_ = -1;
  if (!flushed || !closed) {
    return Fail(ErrorKind::kOutput, std::strerror(flushed ? errno : saved_errno));
  }
  // Write-through: the call returns once the move is on the disk.
  if (!::MoveFileExW(temporary_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return Fail(ErrorKind::kOutput, DescribeError(::GetLastError()));
  }
  temporary_.clear();
  removal_->Release();
  return {};
}

}  // namespace homofon
