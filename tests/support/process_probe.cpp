// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/process_probe.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace homofon::testing {

// A background thread sleeps until the destructor sets finished_ under the mutex and wakes it, or
// until the time runs out and it ends the whole process with status 3.
Watchdog::Watchdog(unsigned seconds, std::string what)
    : thread_([this, seconds, what = std::move(what)] {
        std::unique_lock lock(mutex_);
        // The predicate also catches a finish signalled before the wait began.
        if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return finished_; })) {
          std::fprintf(stderr, "still not finished after %u s: %s\n", seconds, what.c_str());
          std::fflush(stderr);
          // Skips destructors and exit handlers, which a blocked thread could hold up.
          std::_Exit(3);
        }
      }) {}

Watchdog::~Watchdog() {
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  done_.notify_one();
  thread_.join();
}

}  // namespace homofon::testing
