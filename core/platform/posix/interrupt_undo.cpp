// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/interrupt_undo.h"

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace homofon::platform {
namespace {

enum SlotKind : int { kEmpty = 0, kRemove = 1, kRestore = 2 };

struct Slot {
  volatile sig_atomic_t kind;
  char from[4096];
  char to[4096];
};

// The handler may read these at any moment, so they live in static storage
// and are changed only with the signals blocked.
Slot slots[InterruptUndo::kSlots];
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(kSignals)];
bool installed[std::size(kSignals)];
sigset_t held_mask;
int hold_depth = 0;

void RunSlots() {
  for (Slot& slot : slots) {
    if (slot.kind == kRemove) ::unlink(slot.from);
    if (slot.kind == kRestore) ::rename(slot.from, slot.to);
    slot.kind = kEmpty;
  }
}

// Only async-signal-safe calls here.
void OnInterrupt(int signal_number) {
  RunSlots();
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

void CopyPath(char (&out)[4096], const std::filesystem::path& path) {
  const std::string& native = path.native();
  if (native.size() >= sizeof out) throw std::length_error("path too long: " + native);
  std::memcpy(out, native.c_str(), native.size() + 1);
}

}  // namespace

InterruptUndo::InterruptUndo() {
  for (Slot& slot : slots) slot.kind = kEmpty;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kSignals) sigaddset(&action.sa_mask, signal_number);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    installed[i] = false;
    if (::sigaction(kSignals[i], nullptr, &previous[i]) != 0) continue;
    // A signal the caller ignores (nohup's SIGHUP) stays ignored.
    if (previous[i].sa_handler == SIG_IGN) continue;
    installed[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

InterruptUndo::~InterruptUndo() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (installed[i]) ::sigaction(kSignals[i], &previous[i], nullptr);
  }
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

void InterruptUndo::Clear(std::size_t slot) { slots[slot].kind = kEmpty; }

void InterruptUndo::Undo() {
  const Hold hold;
  RunSlots();
}

InterruptUndo::Hold::Hold() {
  if (hold_depth++ > 0) return;
  const sigset_t set = InterruptSignals();
  ::sigprocmask(SIG_BLOCK, &set, &held_mask);
}

InterruptUndo::Hold::~Hold() {
  if (--hold_depth == 0) ::sigprocmask(SIG_SETMASK, &held_mask, nullptr);
}

}  // namespace homofon::platform
