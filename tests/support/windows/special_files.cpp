// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/special_files.h"

namespace homofon::testing {

namespace fs = std::filesystem;

// Puts the directory, the pipe and the locked file in place first and lists the cases last, since
// the list describes them as they then stand.
SpecialFiles::SpecialFiles(const fs::path& dir) {
  fs::create_directory(dir / "directory.dll");

  // The process id keeps apart the pipes of test programs that run at the same time.
  const std::wstring pipe_name =
      L"\\\\.\\pipe\\homofon-test-" + std::to_wstring(::GetCurrentProcessId());
  // The pipe name exists only while a handle to it is open, so the handle is kept in held_.
  const HANDLE server =
      ::CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                         PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateNamedPipeW");
  held_.push_back(reinterpret_cast<std::intptr_t>(server));

  // Held open with no sharing at all, as a program that writes a file may hold it.
  std::ofstream(dir / "locked.dll") << "MZ";
  // The stream above is a temporary, closed at the end of its own statement; were it still open,
  // this open with share mode 0 would fail.
  const HANDLE locked = ::CreateFileW((dir / "locked.dll").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (locked == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFileW");
  held_.push_back(reinterpret_cast<std::intptr_t>(locked));

  // No server is created here under the name ending in -none, so that case expects kMissing and
  // the others kUnreadable.
  cases_ = {
      {"a directory", dir / "directory.dll", LibraryStatus::kUnreadable},
      {"the device NUL", L"NUL", LibraryStatus::kUnreadable},
      {"the device name NUL inside a directory", dir / "NUL", LibraryStatus::kUnreadable},
      {"the device COM1", L"COM1", LibraryStatus::kUnreadable},
      {"the device CON", L"CON", LibraryStatus::kUnreadable},
      {"a named pipe with a server", pipe_name, LibraryStatus::kUnreadable},
      {"a named pipe without a server", pipe_name + L"-none", LibraryStatus::kMissing},
      {"a file held without sharing", dir / "locked.dll", LibraryStatus::kUnreadable},
  };
}

// Ends both holds: the pipe name goes with its last handle, and locked.dll can be opened and
// deleted again.
SpecialFiles::~SpecialFiles() {
  for (const std::intptr_t handle : held_) ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

bool HasFifosAndDevices() { return false; }

bool MakeFifo(const fs::path&) { return false; }

bool FileModesAreKept() { return false; }

bool FileModesDecideAccess() { return false; }

}  // namespace homofon::testing
