// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>

namespace homofon::cli {

// Whether a run deserves a progress line: standard error is a terminal that a
// person watches (and the output goes elsewhere), the input is a regular file whose size is known,
// and at the pace so far (after a moment to measure it) the whole would take more than about a
// second. Never in a pipe or a file, where it would only be noise.
bool ShouldShowProgress(bool stderr_is_terminal, bool input_is_regular_file,
                        std::uint64_t total_bytes, std::uint64_t done_bytes, double seconds);

// One line on standard error, rewritten in place: the percentage read and the
// speed. It appears only once ShouldShowProgress says so and is cleared at
// the end.
class ProgressLine {
 public:
  // `input_fd` is the input being read, `output_fd` where its output goes
  // (no line when that is the terminal of standard error too), `enabled`
  // false to keep silent.
  ProgressLine(int input_fd, int output_fd, bool enabled);
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Update(std::uint64_t done_bytes);
  // Removes the line, if it was shown.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;

  bool possible_ = false;
  bool shown_ = false;
  std::uint64_t total_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_drawn_{};
};

}  // namespace homofon::cli
