// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/background_sink.h"

#include <atomic>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace homofon {
namespace {

// Records every call, as one string: what the writing thread did, in order.
class RecordingSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override {
    if (throw_at_ != 0 && written_ + bytes.size() >= throw_at_) throw std::runtime_error("full");
    log_ += bytes;
    written_ += bytes.size();
  }
  void WriteUnchecked(std::string_view bytes) override { log_ += "<" + std::string(bytes) + ">"; }
  void EndUnchecked(bool sound) override { log_ += sound ? "[kept]" : "[dropped]"; }

  std::string log_;
  std::size_t written_ = 0;
  std::size_t throw_at_ = 0;  // a write that would reach this many bytes throws
};

TEST(BackgroundSink, EveryByteArrivesInOrderWhateverTheSizesOfTheWrites) {
  // Holds of a byte, of less than one write and of many writes.
  for (const std::size_t hold : {std::size_t{1}, std::size_t{100}, std::size_t{1} << 20}) {
    SCOPED_TRACE("hold " + std::to_string(hold));
    RecordingSink inner;
    std::string expected;
    {
      BackgroundSink sink(
          inner, [] { return false; }, hold);
      for (int i = 0; i < 5000; ++i) {
        const std::string piece(static_cast<std::size_t>(i % 300), static_cast<char>('a' + i % 26));
        sink.Write(piece);
        expected += piece;
        if (i % 1000 == 999) {
          sink.Drain();
          EXPECT_EQ(inner.log_, expected);  // read on this thread after Drain
        }
      }
    }  // the rest is written before the sink goes
    EXPECT_EQ(inner.log_, expected);
  }
}

TEST(BackgroundSink, ALineTakenBackOrKeptComesAfterWhatWasWrittenBeforeIt) {
  RecordingSink inner;
  BackgroundSink sink(inner, [] { return false; });
  sink.Write("one\n");
  sink.WriteUnchecked("long");
  sink.EndUnchecked(false);
  sink.Write("two\n");
  sink.WriteUnchecked("longer");
  sink.EndUnchecked(true);
  sink.Drain();
  EXPECT_EQ(inner.log_, "one\n<long>[dropped]two\n<longer>[kept]");
}

TEST(BackgroundSink, NothingIsWrittenOnceTheSinkSaysItIsStopped) {
  RecordingSink inner;
  BackgroundSink sink(inner, [&inner] { return inner.written_ >= 10; });
  EXPECT_FALSE(sink.Stopped());
  sink.Write("0123456789");
  sink.Drain();
  EXPECT_TRUE(sink.Stopped());
  sink.Write("more");
  sink.Drain();
  EXPECT_EQ(inner.log_, "0123456789");
}

TEST(BackgroundSink, AWriteThatThrowsStopsTheSinkAndIsThrownAtDrain) {
  RecordingSink inner;
  inner.throw_at_ = 8;
  BackgroundSink sink(inner, [] { return false; });
  sink.Write("abc");
  sink.Drain();         // else the two may go as one write
  sink.Write("defgh");  // reaches 8 bytes: throws on the writing thread
  EXPECT_THROW(sink.Drain(), std::runtime_error);
  EXPECT_TRUE(sink.Stopped());
  sink.Write("ijk");
  EXPECT_NO_THROW(sink.Drain());  // thrown once, and nothing written after it
  EXPECT_EQ(inner.log_, "abc");
}

}  // namespace
}  // namespace homofon
