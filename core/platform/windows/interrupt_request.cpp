// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C as a request: a console control handler, which runs on a thread of
// its own, that notes the first Ctrl+C or Ctrl+Break and passes on the
// second, and the console closing, to the handlers before it.
#include "core/platform/interrupt_request.h"

#include <windows.h>

#include <atomic>

namespace homofon {
namespace {

std::atomic<bool> requested{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // Handled the first time; the next handler, in the end the system's,
  // takes a second.
  return requested.exchange(true) ? FALSE : TRUE;
}

}  // namespace

InterruptRequest::InterruptRequest() {
  requested = false;
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

InterruptRequest::~InterruptRequest() { ::SetConsoleCtrlHandler(OnConsoleControl, FALSE); }

bool InterruptRequest::Requested() const { return requested.load(); }

}  // namespace homofon
