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

ProgressLine::ProgressLine(int input_fd, int output_fd, bool enabled)
    : redraw_interval_(kRedrawInterval) {
  if (!enabled || !IsTerminalApartFrom(kStandardError, output_fd)) return;
  const std::optional<std::uint64_t> size = RegularFileSize(input_fd);
  possible_ = size && *size > 0;
  total_ = size.value_or(0);
}

ProgressLine::ProgressLine(std::string label, std::uint64_t total, int output_fd, bool enabled)
    : label_(std::move(label)), redraw_interval_(kRedrawInterval) {
  if (!enabled || !IsTerminalApartFrom(kStandardError, output_fd)) return;
  possible_ = total > 0;
  total_ = total;
  columns_ = TerminalColumns(kStandardError).value_or(80);
}

void ProgressLine::Update(std::uint64_t done_bytes) { Update(done_bytes, {}); }

void ProgressLine::Update(std::uint64_t done_bytes, std::string_view detail) {
  if (!possible_) return;
  const Clock::time_point now = Clock::now();
  const double seconds = std::chrono::duration<double>(now - start_).count();
  if (!shown_ && !ShouldShowProgress(true, true, total_, done_bytes, seconds)) return;
  if (shown_ && now - last_drawn_ < redraw_interval_) return;
  shown_ = true;
  last_drawn_ = now;
  char figures[120];
  const double percent =
      100.0 * std::min(1.0, static_cast<double>(done_bytes) / static_cast<double>(total_));
  const int length =
      label_.empty() ? std::snprintf(figures, sizeof figures, "homofon-cli: %3.0f%%  %.1f MB/s",
                                     percent, static_cast<double>(done_bytes) / 1e6 / seconds)
                     : std::snprintf(figures, sizeof figures, "homofon-cli: %.40s %3.0f%%  %.1f s",
                                     label_.c_str(), percent, seconds);
  if (length <= 0) return;
  std::string line(figures, static_cast<std::size_t>(length));
  if (!detail.empty()) {
    line += "  ";
    line += detail;
  }
  // The line stays within one row, or the next draw would start below it:
  // the width of a character is taken as one column, and a character is
  // never cut in two.
  std::size_t end = 0;
  for (std::size_t i = 0, width = 0; i < line.size(); ++width) {
    if (width + 1 >= static_cast<std::size_t>(std::max(columns_, 2))) break;
    std::size_t next = i + 1;
    while (next < line.size() && (static_cast<unsigned char>(line[next]) & 0xC0) == 0x80) ++next;
    i = next;
    end = i;
  }
  line.resize(end);
  const std::string drawn = "\r" + line + "\033[K";
  WriteSome(kStandardError, drawn);
  // A terminal that takes long to draw the line sees it less often: at most
  // a twentieth of the time goes into drawing.
  const auto took = Clock::now() - now;
  redraw_interval_ = std::max<Clock::duration>(kRedrawInterval, 20 * took);
}

void ProgressLine::Clear() {
  if (!shown_) return;
  shown_ = false;
  static constexpr char kClear[] = "\r\033[K";
  WriteSome(kStandardError, std::string_view(kClear, sizeof kClear - 1));
}

}  // namespace homofon::cli
