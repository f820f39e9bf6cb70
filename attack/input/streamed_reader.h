// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "attack/input/cipher.h"
#include "attack/input/kept_sample.h"
#include "core/text/byte_sink.h"
#include "core/text/text_stream.h"

namespace homofon::attack {

// Where a reader's stream writes: nowhere, as only the symbols are wanted.
ByteSink& Discarding();

// What every reader of a cipher shares: an input in pieces through a stream
// of the form's, the first fault that stops the reading, and the sample it
// keeps.
class StreamedReader : public CipherReader {
 public:
  bool Feed(std::string_view piece) final {
    if (Faulted()) return false;
    return Settle(stream_->Feed(piece));
  }
  bool EndInput() final {
    if (Faulted()) return false;
    if (!Settle(stream_->Finish())) return false;
    sample_.InputEnd();
    return true;
  }

 protected:
  explicit StreamedReader(KeptSample sample) : sample_(std::move(sample)) {}

  // The next input begins, read by `stream`.
  void Begin(std::unique_ptr<TextStream> stream) {
    stream_ = std::move(stream);
    if (!Faulted()) reading_.input = inputs_begun_;
    ++inputs_begun_;
  }
  bool Faulted() const { return reading_.fault != ReadFault::kNone; }
  // A fault of the reader's own, which stops the stream.
  void Stop(ReadFault fault, std::uint64_t line, std::uint64_t byte_offset,
            std::uint64_t count = 0) {
    if (Faulted()) return;
    reading_.fault = fault;
    reading_.line = line;
    reading_.byte_offset = byte_offset;
    reading_.count = count;
    HaltStream();
  }
  // Stops the stream for a fault of the reader's own.
  virtual void HaltStream() = 0;
  // The stream's own fault, once it reports one: bytes that are not UTF-8,
  // unless the form knows another.
  virtual void StreamFault(const TextStream& stream) {
    const StreamError& error = stream.Error();
    reading_.fault = ReadFault::kInvalidUtf8;
    reading_.line = error.where.line;
    reading_.byte_offset = error.where.byte_offset;
  }

  CipherReading reading_;
  std::unique_ptr<TextStream> stream_;
  KeptSample sample_;

 private:
  // After the stream took a piece or ended (`sound`: it found no fault):
  // whether the reading goes on. A fault of the reader's own comes first.
  bool Settle(bool sound) {
    if (!sound && !Faulted()) StreamFault(*stream_);
    return !Faulted();
  }

  std::size_t inputs_begun_ = 0;
};

}  // namespace homofon::attack
