// -o on Windows: a new file beside the target, flushed to the disk, then
// moved over the target in one step; a device or a pipe is written directly.
#include "cli/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <iterator>

namespace homofon::cli {

namespace {

std::string DescribeError(DWORD error) {
  if (error == ERROR_ACCESS_DENIED) return "access denied";
  if (error == ERROR_SHARING_VIOLATION) return "another program holds it open";
  if (error == ERROR_PATH_NOT_FOUND) return "no such directory";
  return "Windows error " + std::to_string(error);
}

// Whether `target` exists and is something other than a file on a disk: a
// device such as NUL or CON, or a pipe.
bool IsDeviceOrPipe(const std::filesystem::path& target) {
  // No access asked: this only looks, and does not stop another program's use.
  const HANDLE handle =
      ::CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = ::GetFileType(handle);
  ::CloseHandle(handle);
  return type != FILE_TYPE_DISK && type != FILE_TYPE_UNKNOWN;
}

}  // namespace

std::optional<ReplacementFile> ReplacementFile::Create(const std::filesystem::path& target,
                                                       std::string& error) {
  if (IsDeviceOrPipe(target)) {
    const int fd = ::_wopen(target.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
      error = std::strerror(errno);
      return std::nullopt;
    }
    return ReplacementFile(target, {}, fd);
  }
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // _O_EXCL refuses a name that is taken, so two runs never share a file; a
  // taken name is tried again with the next number.
  const unsigned long process = ::GetCurrentProcessId();
  const unsigned long long start = ::GetTickCount64();
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    wchar_t suffix[64];
    std::swprintf(suffix, std::size(suffix), L".%lx-%llx-%x.tmp", process, start, attempt);
    std::filesystem::path temporary = directory / (L"." + target.filename().wstring() + suffix);
    const int fd =
        ::_wopen(temporary.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                 _S_IREAD | _S_IWRITE);
    if (fd >= 0) return ReplacementFile(target, std::move(temporary), fd);
    if (errno != EEXIST) break;
  }
  error = std::strerror(errno);
  return std::nullopt;
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::_close(fd_);
  if (!temporary_.empty()) ::_wremove(temporary_.c_str());
}

bool ReplacementFile::Commit(std::string& error) {
  if (temporary_.empty()) {
    const bool closed = ::_close(fd_) == 0;
    fd_ = -1;
    if (!closed) error = std::strerror(errno);
    return closed;
  }
  // The new file has the access rules that the directory gives new files;
  // Windows keeps no mode to carry over from the old one.
  const bool flushed = ::_commit(fd_) == 0;
  const int saved_errno = errno;
  const bool closed = ::_close(fd_) == 0;
  fd_ = -1;
  if (!flushed || !closed) {
    error = std::strerror(flushed ? errno : saved_errno);
    return false;
  }
  // Write-through: the call returns once the move is on the disk.
  if (!::MoveFileExW(temporary_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    error = DescribeError(::GetLastError());
    return false;
  }
  temporary_.clear();
  return true;
}

}  // namespace homofon::cli
