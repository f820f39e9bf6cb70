// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/progress_line.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "core/platform/filter_files.h"

namespace homofon::cli {

namespace {

// Long enough to measure the pace, short enough that a long run shows its
// line at once.
constexpr double kMeasuringSeconds = 0.2;
constexpr double kWorthShowingSeconds = 1.0;
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

}  // namespace

bool ShouldShowProgress(bool stderr_is_terminal, bool input_is_regular_file,
                        std::uint64_t total_bytes, std::uint64_t done_bytes, double seconds) {
  if (!stderr_is_terminal || !input_is_regular_file) return false;
  if (seconds < kMeasuringSeconds || done_bytes == 0 || done_bytes >= total_bytes) return false;
  const double estimated_total =
      seconds * static_cast<double>(total_bytes) / static_cast<double>(done_bytes);
  return estimated_total > kWorthShowingSeconds;
}

ProgressLine::ProgressLine(int input_fd, int output_fd, bool enabled) {
  if (!enabled || !IsTerminalApartFrom(kStandardError, output_fd)) return;
  const std::optional<std::uint64_t> size = RegularFileSize(input_fd);
  possible_ = size && *size > 0;
  total_ = size.value_or(0);
}

ProgressLine::ProgressLine(std::string label, std::uint64_t total, int output_fd, bool enabled)
    : label_(std::move(label)) {
  if (!enabled || !IsTerminalApartFrom(kStandardError, output_fd)) return;
  possible_ = total > 0;
  total_ = total;
}

void ProgressLine::Update(std::uint64_t done_bytes) {
  if (!possible_) return;
  const Clock::time_point now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - start_).count();
  if (!shown_ && !ShouldShowProgress(true, true, total_, done_bytes, seconds)) return;
  if (shown_ && now - last_drawn_ < kRedrawInterval) return;
  shown_ = true;
  last_drawn_ = now;
  char line[120];
  const double percent =
      100.0 * std::min(1.0, static_cast<double>(done_bytes) / static_cast<double>(total_));
  const int length =
      label_.empty()
          ? std::snprintf(line, sizeof line, "\rhomofon-cli: %3.0f%%  %.1f MB/s\033[K", percent,
                          static_cast<double>(done_bytes) / 1e6 / seconds)
          : std::snprintf(line, sizeof line, "\rhomofon-cli: %.40s %3.0f%%  %.1f s\033[K",
                          label_.c_str(), percent, seconds);
  if (length > 0) {
    WriteSome(kStandardError, std::string_view(line, static_cast<std::size_t>(length)));
  }
}

void ProgressLine::Clear() {
  if (!shown_) return;
  shown_ = false;
  static constexpr char kClear[] = "\r\033[K";
  WriteSome(kStandardError, std::string_view(kClear, sizeof kClear - 1));
}

}  // namespace homofon::cli
