// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/interrupt_undo.h"

#include <windows.h>

#include <cwchar>
#include <stdexcept>

namespace homofon::platform {
namespace {

enum SlotKind : LONG { kEmpty = 0, kRemove = 1, kRestore = 2 };

struct Slot {
  volatile LONG kind;
  wchar_t from[4096];
  wchar_t to[4096];
};

// The console's control handler runs on a thread of its own, so the slots
// are changed under this lock and read under it too.
Slot slots[InterruptUndo::kSlots];
CRITICAL_SECTION slots_lock;
bool lock_made = false;

void RunSlots() {
  for (Slot& slot : slots) {
    if (slot.kind == kRemove) ::DeleteFileW(slot.from);
    if (slot.kind == kRestore) ::MoveFileExW(slot.from, slot.to, MOVEFILE_REPLACE_EXISTING);
    slot.kind = kEmpty;
  }
}

BOOL WINAPI OnConsoleControl(DWORD) {
  ::EnterCriticalSection(&slots_lock);
  RunSlots();
  ::LeaveCriticalSection(&slots_lock);
  return FALSE;  // the next handler, in the end the system's, ends the program
}

void CopyPath(wchar_t (&out)[4096], const std::filesystem::path& path) {
  const std::wstring& native = path.native();
  if (native.size() >= std::size(out)) throw std::length_error("path too long: " + path.string());
  std::wmemcpy(out, native.c_str(), native.size() + 1);
}

}  // namespace

InterruptUndo::InterruptUndo() {
  if (!lock_made) {
    ::InitializeCriticalSection(&slots_lock);
    lock_made = true;
  }
  for (Slot& slot : slots) slot.kind = kEmpty;
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptUndo::~InterruptUndo() {
  ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  for (Slot& slot : slots) slot.kind = kEmpty;
}

void InterruptUndo::SetRemove(std::size_t slot, const std::filesystem::path& file) {
  const Hold hold;
  slots[slot].kind = kEmpty;
  CopyPath(slots[slot].from, file);
  slots[slot].kind = kRemove;
}

void InterruptUndo::SetRestore(std::size_t slot, const std::filesystem::path& from,
                               const std::filesystem::path& to) {
  const Hold hold;
  slots[slot].kind = kEmpty;
  CopyPath(slots[slot].from, from);
  CopyPath(slots[slot].to, to);
  slots[slot].kind = kRestore;
}

void InterruptUndo::Clear(std::size_t slot) {
  const Hold hold;
  slots[slot].kind = kEmpty;
}

void InterruptUndo::Undo() {
  const Hold hold;
  RunSlots();
}

// A critical section may be entered again by the thread that holds it, so
// Holds nest.
InterruptUndo::Hold::Hold() { ::EnterCriticalSection(&slots_lock); }

InterruptUndo::Hold::~Hold() { ::LeaveCriticalSection(&slots_lock); }

}  // namespace homofon::platform
