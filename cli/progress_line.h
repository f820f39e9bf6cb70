// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace homofon::cli {

// Whether a run deserves a progress line: standard error is a terminal that a
// person watches (and the output goes elsewhere), the input is a regular file whose size is known,
// and at the pace so far (after a moment to measure it) the whole would take more than about a
// second. Never in a pipe or a file, where it would only be noise.
bool ShouldShowProgress(bool stderr_is_terminal, bool input_is_regular_file,
                        std::uint64_t total_bytes, std::uint64_t done_bytes, double seconds);

// One line on standard error, rewritten in place, for every command that
// shows how far it has come: the percentage done and, for an input being
// read, the speed, for other work the time so far. It appears only once
// ShouldShowProgress says so and is cleared at the end.
class ProgressLine {
 public:
  // For reading `input_fd`, of which Update is told the bytes read.
  // `output_fd` is where the output goes (no line when that is the terminal
  // of standard error too), `enabled` false to keep silent.
  ProgressLine(int input_fd, int output_fd, bool enabled);
  // For work of `total` units (0: not known, no line), of which Update is
  // told the units done; `label` names it on the line.
  ProgressLine(std::string label, std::uint64_t total, int output_fd, bool enabled);
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Update(std::uint64_t done_bytes);
  // As Update, with `detail` after the figures (for the attack, the best
  // reading so far), cut to the terminal's width. A line is drawn a few
  // times a second at most, and more seldom where drawing it takes long (a
  // slow terminal, a remote one), so that it never takes more than a small
  // share of the time.
  void Update(std::uint64_t done, std::string_view detail);
  // Removes the line, if it was shown.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;

  bool possible_ = false;
  bool shown_ = false;
  std::string label_;  // empty for an input, whose line shows its speed
  std::uint64_t total_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_drawn_{};
  Clock::duration redraw_interval_;
  int columns_ = 80;
};

}  // namespace homofon::cli
