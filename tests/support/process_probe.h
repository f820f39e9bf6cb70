// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// What a test can learn about its own process, and a guard against a call
// that never returns.
namespace homofon::testing {

// Bytes this process has read through the operating system so far; nothing
// when the system does not count them (wine, for one, reports zero).
std::optional<std::uint64_t> BytesReadSoFar();

// The most memory this process has had resident at once, in KiB.
long PeakResidentKiB();

// Ends the process with a message when it is still alive `seconds` after it
// was made: a read that blocks fails the test in bounded time instead of
// hanging it.
class Watchdog {
 public:
  Watchdog(unsigned seconds, std::string what);
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog();

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace homofon::testing
