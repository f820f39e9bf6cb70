// SPDX-License-Identifier: GPL-3.0-or-later
// The undo list's POSIX guard: a handler for SIGINT, SIGTERM and SIGHUP, and
// those signals blocked while a slot changes.
#include "core/platform/interrupt_undo.h"

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <iterator>

#include "../internal/interrupt_slots.h"

namespace homofon::platform {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kSignals)];
bool installed[std::size(kSignals)];
sigset_t held_mask;
int hold_depth = 0;

// Only async-signal-safe calls here.
void OnInterrupt(int signal_number) {
  interrupt_slots::RunSlots();
  ::signal(signal_number, SIG_DFL);
  // Delivered as soon as this handler returns and the signal is unblocked,
  // ending the program with the default action.
  ::raise(signal_number);
}

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kSignals) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

namespace interrupt_slots {

void InstallHandler() {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  action.sa_mask = InterruptSignals();
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    installed[i] = false;
    if (::sigaction(kSignals[i], nullptr, &previous[i]) != 0) continue;
    // A signal the caller ignores (nohup's SIGHUP) stays ignored.
    if (previous[i].sa_handler == SIG_IGN) continue;
    installed[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

void RemoveHandler() noexcept {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (installed[i]) ::sigaction(kSignals[i], &previous[i], nullptr);
  }
}

void RemoveNow(const NativeChar* file) noexcept { ::unlink(file); }

void RenameBackNow(const NativeChar* from, const NativeChar* to) noexcept { ::rename(from, to); }

}  // namespace interrupt_slots

InterruptUndo::Hold::Hold() {
  if (hold_depth++ > 0) return;
  const sigset_t set = InterruptSignals();
  ::sigprocmask(SIG_BLOCK, &set, &held_mask);
}

InterruptUndo::Hold::~Hold() {
  if (--hold_depth == 0) ::sigprocmask(SIG_SETMASK, &held_mask, nullptr);
}

}  // namespace homofon::platform
