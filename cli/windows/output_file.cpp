// -o on Windows: a new file beside the target, flushed to the disk, then
// moved over the target in one step.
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

}  // namespace

std::optional<ReplacementFile> ReplacementFile::Create(const std::filesystem::path& target,
                                                       std::string& error) {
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

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), fd_(other.fd_) {
  other.fd_ = -1;
  other.temporary_.clear();
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::_close(fd_);
  if (!temporary_.empty()) ::_wremove(temporary_.c_str());
}

bool ReplacementFile::Commit(std::string& error) {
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
