// SPDX-License-Identifier: GPL-3.0-or-later
// The undo list's Windows guard: a console control handler for Ctrl+C,
// Ctrl+Break and the console closing, which runs on a thread of its own, so
// the slots are changed and read under one lock.
#include "core/platform/interrupt_undo.h"

#include <windows.h>

#include "../internal/interrupt_slots.h"

namespace homofon::platform {
namespace {

CRITICAL_SECTION slots_lock;
bool lock_made = false;

BOOL WINAPI OnConsoleControl(DWORD) {
  ::EnterCriticalSection(&slots_lock);
  interrupt_slots::RunSlots();
  ::LeaveCriticalSection(&slots_lock);
  return FALSE;  // the next handler, in the end the system's, ends the program
}

}  // namespace

namespace interrupt_slots {

void InstallHandler() {
  if (!lock_made) {
    ::InitializeCriticalSection(&slots_lock);
    lock_made = true;
  }
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void RemoveHandler() noexcept { ::SetConsoleCtrlHandler(OnConsoleControl, FALSE); }

void RemoveNow(const NativeChar* file) noexcept { ::DeleteFileW(file); }

void RenameBackNow(const NativeChar* from, const NativeChar* to) noexcept {
  ::MoveFileExW(from, to, MOVEFILE_REPLACE_EXISTING);
}

}  // namespace interrupt_slots

// A critical section may be entered again by the thread that holds it, so
// Holds nest.
InterruptUndo::Hold::Hold() { ::EnterCriticalSection(&slots_lock); }

InterruptUndo::Hold::~Hold() { ::LeaveCriticalSection(&slots_lock); }

}  // namespace homofon::platform
