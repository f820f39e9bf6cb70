// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>

namespace homofon {

namespace platform {
class InterruptUndo;
}

// A file that no one else would know to remove, such as a temporary file that
// is to replace another, removed should the program be interrupted while
// this object lives (SIGINT, SIGTERM or SIGHUP on POSIX; Ctrl+C, Ctrl+Break
// or the console closing on Windows). The program then ends by that signal,
// as it would have without it. It uses the handlers that a key write takes
// back its steps with: one such object at a time, and not during a key write.
class RemovedOnInterrupt {
 public:
  explicit RemovedOnInterrupt(const std::filesystem::path& file);
  RemovedOnInterrupt(const RemovedOnInterrupt&) = delete;
  RemovedOnInterrupt& operator=(const RemovedOnInterrupt&) = delete;
  // The handlers go back to what they were; the file is left as it is.
  ~RemovedOnInterrupt();

  // The file has been moved into place or removed: nothing is left to do.
  void Release();

 private:
  std::unique_ptr<platform::InterruptUndo> undo_;
};

}  // namespace homofon
