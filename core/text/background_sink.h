// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "core/text/byte_sink.h"

namespace homofon {

// A sink that hands what it is given to another sink on a thread of its own,
// in the same order: a filter's output is three times its input, and the
// system's copy of it into a file takes as long as enciphering it, so the two
// run side by side instead of one after the other. At most about `hold` bytes
// wait to be written; beyond that, Write waits for the writer. When the
// thread cannot be started, every call goes straight to the other sink.
class BackgroundSink final : public ByteSink {
 public:
  // `stopped` is asked on the writing thread after each write to `sink`:
  // true once nothing more is to be written there (a write failed, the
  // reader of a pipe has gone). From then on what comes is dropped.
  BackgroundSink(ByteSink& sink, std::function<bool()> stopped,
                 std::size_t hold = std::size_t{1} << 20);
  // Writes what is waiting, then ends the thread.
  ~BackgroundSink() override;
  BackgroundSink(const BackgroundSink&) = delete;
  BackgroundSink& operator=(const BackgroundSink&) = delete;

  void Write(std::string_view bytes) override;
  // A line's output taken back or kept: rare, so these wait until what came
  // before is written and then go to `sink` on the caller's thread.
  void WriteUnchecked(std::string_view bytes) override;
  void EndUnchecked(bool sound) override;

  // Whether `stopped` has said so: it may lag a write behind.
  bool Stopped() const { return stopped_.load(std::memory_order_acquire); }
  // Returns once everything given so far is written (or dropped after a
  // stop); `sink` may then be read on this thread until the next call. An
  // exception that a write threw on the writing thread is thrown here.
  void Drain();

 private:
  void WriteOnThread();
  void WriteNow(std::string_view bytes);

  ByteSink& sink_;
  const std::function<bool()> is_stopped_;
  const std::size_t hold_;
  std::atomic<bool> stopped_ = false;

  std::mutex mutex_;
  std::condition_variable given_;    // pending_ has bytes, or the end has come
  std::condition_variable written_;  // pending_ was taken, or a write is done
  std::string pending_;              // given, not yet taken by the writer
  bool writing_ = false;             // the writer holds bytes it took
  bool ending_ = false;
  std::exception_ptr thrown_;
  std::thread writer_;  // last: started once everything above is ready
};

}  // namespace homofon
