// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

namespace homofon {

// While it lives, the standard streams carry homofon-cli's bytes as they are,
// on every system. On POSIX they already do, and it changes nothing. On
// Windows the C runtime would turn LF into CR LF on the way out and drop CR
// and Ctrl+Z on the way in, so the three streams are put in binary mode; text
// for a console is handed to it as characters (a console shows bytes in its
// own code page, seldom UTF-8); and std::cout to a pipe or a file goes through
// WriteSome, like the filter's output, so that a reader that has gone reads
// as one. One lives for the whole run, made before anything is written.
class StandardStreams {
 public:
  StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;
  // Flushes what is still held and gives the streams back as they were.
  ~StandardStreams();

 private:
  struct Held;
  std::unique_ptr<Held> held_;
};

}  // namespace homofon
