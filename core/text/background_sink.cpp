// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/background_sink.h"

#include <system_error>
#include <utility>

namespace homofon {

// Two buffers of `hold_` bytes take turns: callers fill `pending_` while the thread writes out its
// own, so the mutex covers the swap and never a write to `sink_`.
BackgroundSink::BackgroundSink(ByteSink& sink, std::function<bool()> stopped, std::size_t hold)
    : sink_(sink), is_stopped_(std::move(stopped)), hold_(hold) {
  pending_.reserve(hold_);
  try {
    writer_ = std::thread([this] { WriteOnThread(); });
  } catch (const std::system_error&) {
    // No thread to be had: the caller's own writes, as without this sink.
  }
}

BackgroundSink::~BackgroundSink() {
  if (!writer_.joinable()) return;
  {
    // Set under the mutex, or the writer could test its condition, miss the notice and sleep on,
    // and the join would never return.
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  given_.notify_one();
  writer_.join();
}

void BackgroundSink::WriteNow(std::string_view bytes) {
  if (Stopped()) return;
  sink_.Write(bytes);
  if (is_stopped_()) stopped_.store(true, std::memory_order_release);
}

void BackgroundSink::WriteOnThread() {
  std::string taken;
  taken.reserve(hold_);
  std::unique_lock lock(mutex_);
  for (;;) {
    given_.wait(lock, [this] { return !pending_.empty() || ending_; });
    // Ending alone does not stop the loop: bytes still waiting are taken and written first.
    if (pending_.empty()) return;
    taken.swap(pending_);
    // Set under the same lock as the swap, so that Drain cannot find `pending_` empty and take
    // bytes still being written for done.
    writing_ = true;
    lock.unlock();
    written_.notify_all();
    std::exception_ptr thrown;
    try {
      WriteNow(taken);
    } catch (...) {
      // Kept for the caller, who learns of it at Drain; nothing more is
      // written meanwhile.
      thrown = std::current_exception();
      // The loop goes on after a failure, emptying `pending_` without writing, so that callers
      // waiting for room or in Drain still wake.
      stopped_.store(true, std::memory_order_release);
    }
    taken.clear();
    lock.lock();
    if (thrown) thrown_ = thrown;
    writing_ = false;
    written_.notify_all();
  }
}

void BackgroundSink::Write(std::string_view bytes) {
  if (bytes.empty() || Stopped()) return;
  if (!writer_.joinable()) {
    WriteNow(bytes);
    return;
  }
  std::unique_lock lock(mutex_);
  // Bytes too many to wait beside those already waiting wait alone.
  written_.wait(lock, [&] { return pending_.empty() || pending_.size() + bytes.size() <= hold_; });
  pending_.append(bytes);
  lock.unlock();
  given_.notify_one();
}

void BackgroundSink::Drain() {
  if (writer_.joinable()) {
    std::unique_lock lock(mutex_);
    written_.wait(lock, [this] { return pending_.empty() && !writing_; });
    // Taken out as it is thrown, so a second Drain does not throw it again; `stopped_` stays set.
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  }
}

void BackgroundSink::WriteUnchecked(std::string_view bytes) {
  // With the writer idle, `sink_` is used by one thread at a time and the order of the bytes
  // holds.
  Drain();
  if (!Stopped()) sink_.WriteUnchecked(bytes);
  if (is_stopped_()) stopped_.store(true, std::memory_order_release);
}

void BackgroundSink::EndUnchecked(bool sound) {
  Drain();
  sink_.EndUnchecked(sound);
  if (is_stopped_()) stopped_.store(true, std::memory_order_release);
}

}  // namespace homofon
