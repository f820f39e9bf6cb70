// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>

namespace homofon::platform {

// What to take back when the program is interrupted in the middle of changing
// files (SIGINT, SIGTERM or SIGHUP on POSIX; Ctrl+C, Ctrl+Break or the
// console closing on Windows): a short list of slots, each empty, "remove
// this file" or "rename this file back over that one". On an interrupt the
// filled slots are carried out in slot order and the program then ends by
// that signal as it would have without us. The same list serves a clean
// failure through Undo().
//
// One object at a time; its handlers are in place from construction to
// destruction.
class InterruptUndo {
 public:
  static constexpr std::size_t kSlots = 8;

  InterruptUndo();
  InterruptUndo(const InterruptUndo&) = delete;
  InterruptUndo& operator=(const InterruptUndo&) = delete;
  ~InterruptUndo();

  // Fill `slot`, replacing what it held. Throws std::length_error for a path
  // longer than the slots hold.
  void SetRemove(std::size_t slot, const std::filesystem::path& file);
  void SetRestore(std::size_t slot, const std::filesystem::path& from,
                  const std::filesystem::path& to);
  void Clear(std::size_t slot);

  // Carries out the filled slots in order and empties them.
  void Undo();

  // While a Hold lives, an interrupt waits: for a step and the slot that
  // takes it back, which must change together. Holds nest.
  class Hold {
   public:
    Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();
  };
};

}  // namespace homofon::platform
