// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/search_threads.h"

#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace homofon::attack {

namespace {

// Why a search could not finish, said once every thread has ended.
enum class Failure { kNone, kMemory, kThread, kOther };

}  // namespace

// Runs the same work on the calling thread and on threads - 1 started ones, and turns whatever
// goes wrong into one error. Each thread catches its own exceptions, records the failure and sets
// the shared stop flag. Only after every started thread is joined is the failure read and put into
// words.
Expected<void> RunSearchThreads(unsigned threads, const SearchSeams& seams, std::atomic<bool>& stop,
                                const std::function<void()>& work) {
  std::atomic<Failure> failure{Failure::kNone};
  const auto fail = [&](Failure why) {
    Failure none = Failure::kNone;
    // Swaps only while no failure is recorded, so the first one is reported and later ones merely
    // set stop again.
    failure.compare_exchange_strong(none, why);
    stop = true;
  };
  const auto guarded = [&] {
    try {
      work();
    } catch (const std::bad_alloc&) {
      fail(Failure::kMemory);
    } catch (...) {
      fail(Failure::kOther);
    }
  };
  std::vector<std::thread> started;
  std::error_code thread_refused;  // copied without allocating, in the handler
  try {
    // Room is made before any thread starts: a push_back that threw while growing would destroy a
    // running thread unjoined, which ends the program.
    started.reserve(threads);
    for (unsigned i = 1; i < threads; ++i) {
      started.push_back(seams.start_thread ? seams.start_thread(guarded) : std::thread(guarded));
    }
  } catch (const std::system_error& error) {
    thread_refused = error.code();
    fail(Failure::kThread);
  } catch (const std::bad_alloc&) {
    fail(Failure::kMemory);
  }
  guarded();
  for (std::thread& thread : started) thread.join();

  switch (failure.load()) {
    case Failure::kNone:
      break;
    case Failure::kMemory:
      return Fail(ErrorKind::kSystem, "there is not enough memory for the search");
    case Failure::kThread:
      // The caller is thread 1, so with 3 started the refused one is thread 5.
      return Fail(ErrorKind::kSystem, "the system would not start search thread " +
                                          std::to_string(started.size() + 2) + " of " +
                                          std::to_string(threads) + " (" +
                                          thread_refused.message() + "); fewer --threads may do");
    case Failure::kOther:
      return Fail(ErrorKind::kSystem, "the search failed for a reason of the system's");
  }
  return {};
}

}  // namespace homofon::attack
