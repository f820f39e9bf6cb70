// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace homofon {

// Where a text stream writes its output, in pieces of any size.
class ByteSink {
 public:
  virtual ~ByteSink() = default;

  // Output of whole lines whose input was checked to the end: final.
  virtual void Write(std::string_view bytes) = 0;

  // Output of the line still being read, handed over before the line's end
  // was checked because the line outgrew what the stream holds in memory.
  // Whether the line is sound is known only at EndUnchecked. This default
  // passes the bytes on as final, so a faulty line's beginning stays written;
  // a sink that can take bytes back (a spill file, a file it may cut short)
  // overrides both to keep the promise that nothing of a faulty line is
  // written.
  virtual void WriteUnchecked(std::string_view bytes) { Write(bytes); }

  // The line whose output went through WriteUnchecked has ended. When `sound`
  // is false the line was faulty and those bytes are to be dropped.
  virtual void EndUnchecked(bool /*sound*/) {}
};

// A sink that keeps everything in memory: for tests and for callers that want
// the whole output as one string anyway.
class StringSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace homofon
