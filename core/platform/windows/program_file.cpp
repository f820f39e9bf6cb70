// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/program_file.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace homofon::platform {
namespace {

// The module's path as the loader recorded it: links and junctions on the
// way are still in it.
std::wstring ModuleFileName() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (length == 0) return {};
    if (length < name.size()) {
      name.resize(length);
      return name;
    }
    if (name.size() >= 0x8000) return {};  // no Windows path is longer
    name.resize(name.size() * 2);
  }
}

// The path of the file itself, with every link and junction resolved, as the
// open handle sees it.
std::wstring FinalPath(const std::wstring& file) {
  const HANDLE handle = ::CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = 0;
  for (;;) {
    length = ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length < path.size()) break;
    path.resize(length);  // the size it needs, terminator included
  }
  ::CloseHandle(handle);
  if (length == 0) return {};
  path.resize(length);
  return path;
}

// The answer comes as \\?\C:\... or \\?\UNC\server\...; where the ordinary
// form names the same file (it is short enough), the ordinary form is what
// people read in messages.
std::wstring WithoutVerbatimPrefix(std::wstring path) {
  constexpr std::wstring_view kVerbatim = L"\\\\?\\";
  constexpr std::wstring_view kVerbatimUnc = L"\\\\?\\UNC\\";
  if (path.size() >= MAX_PATH) return path;
  if (std::wstring_view(path).starts_with(kVerbatimUnc)) {
    return L"\\\\" + path.substr(kVerbatimUnc.size());
  }
  if (std::wstring_view(path).starts_with(kVerbatim)) return path.substr(kVerbatim.size());
  return path;
}

}  // namespace

std::filesystem::path ProgramFile() {
  const std::wstring module = ModuleFileName();
  if (module.empty()) return {};
  const std::wstring resolved = FinalPath(module);
  if (resolved.empty()) return {};
  return std::filesystem::path(WithoutVerbatimPrefix(resolved));
}

}  // namespace homofon::platform
