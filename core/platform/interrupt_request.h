// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace homofon {

// While it lives, Ctrl+C (SIGINT on POSIX; Ctrl+C or Ctrl+Break on Windows)
// asks the program to stop rather than ending it: Requested() turns true and
// the program ends as it chooses, with what it has. A second Ctrl+C ends the
// program as the first would have without it (the handlers that were there
// before taking it). Other signals and events keep their handlers. One at a
// time, and not while a key is being written.
class InterruptRequest {
 public:
  InterruptRequest();
  InterruptRequest(const InterruptRequest&) = delete;
  InterruptRequest& operator=(const InterruptRequest&) = delete;
  ~InterruptRequest();

  bool Requested() const;
};

// The exit status of a program that stopped on Ctrl+C, as a shell gives one
// that SIGINT ended: 128 + 2.
inline constexpr int kInterruptedStatus = 130;

}  // namespace homofon
