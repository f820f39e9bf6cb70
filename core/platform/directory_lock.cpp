// SPDX-License-Identifier: GPL-3.0-or-later
// What both systems' directory locks share: moving one, and the wait for a
// lock that another writer holds.
#include "core/platform/directory_lock.h"

#include <string>
#include <thread>
#include <utility>

#include "core/text/utf8_path.h"

namespace homofon::platform {

namespace {

// Another writer holds the lock for well under a second, so a short pause
// finds it free soon after it is let go.
constexpr std::chrono::milliseconds kPause(20);
constexpr std::chrono::seconds kTellAfter(1);

}  // namespace

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept
    : handle_(std::exchange(other.handle_, kReleased)) {}

LockWait::LockWait(const std::filesystem::path& directory, std::chrono::milliseconds limit,
                   const std::function<void()>& waiting)
    : directory_(directory),
      start_(std::chrono::steady_clock::now()),
      limit_(limit),
      waiting_(waiting) {}

void LockWait::Pause() {
  const auto waited = std::chrono::steady_clock::now() - start_;
  if (waited >= limit_) {
    const auto count = limit_.count();
    const std::string how_long =
        count % 1000 == 0 ? std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds")
                          : std::to_string(count) + " milliseconds";
    throw LockWaitOver("another keygen or build has been writing to " + PathToUtf8(directory_) +
                       " for " + how_long + "; try again when it has finished");
  }
  if (!told_ && waited >= kTellAfter) {
    told_ = true;
    if (waiting_) waiting_();
  }
  std::this_thread::sleep_for(kPause);
}

}  // namespace homofon::platform
