// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl+C as a request: a SIGINT handler that notes the first and passes on
// the second.
#include "core/platform/interrupt_request.h"

#include <signal.h>

#include <atomic>

namespace homofon {
namespace {

// Lock-free, so the handler may set it.
std::atomic<bool> requested{false};
struct sigaction previous;
bool installed = false;

void OnInterrupt(int) {
  if (!requested.exchange(true)) return;
  // Asked twice: the handler that was there before (a replacement file's
  // clean-up, or the default that ends the program) takes it now.
  ::sigaction(SIGINT, &previous, nullptr);
  ::raise(SIGINT);
}

}  // namespace

InterruptRequest::InterruptRequest() {
  requested = false;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGINT, nullptr, &previous) != 0) return;
  // An interrupt the caller ignores (a job started in the background) stays
  // ignored.
  if (previous.sa_handler == SIG_IGN) return;
  installed = ::sigaction(SIGINT, &action, nullptr) == 0;
}

InterruptRequest::~InterruptRequest() {
  if (installed) ::sigaction(SIGINT, &previous, nullptr);
  installed = false;
}

bool InterruptRequest::Requested() const { return requested.load(); }

}  // namespace homofon
