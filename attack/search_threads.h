// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <functional>

#include "attack/search.h"
#include "core/error/error.h"

namespace homofon::attack {

// Runs `work` on `threads` threads, the calling one among them, the others
// started through `seams.start_thread` when a test gives one. No exception
// leaves a thread, which would end the program: a failed allocation, a
// thread the system would not start, or any other failure sets `stop`, so
// that `work` on every thread can end early, and comes back once they have
// all ended, as an error (kSystem) in the search's words.
Expected<void> RunSearchThreads(unsigned threads, const SearchSeams& seams, std::atomic<bool>& stop,
                                const std::function<void()>& work);

}  // namespace homofon::attack
