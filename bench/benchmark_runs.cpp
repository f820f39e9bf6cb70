// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/benchmark_runs.h"

#include <sys/resource.h>

namespace homofon::bench {

namespace {

// Prints the usual console table and also stores each run's seconds per iteration in the map that
// RunAndCollect owns and returns.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  explicit CollectingReporter(std::map<std::string, double>& seconds) : seconds_(seconds) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // A run without iterations would divide by zero below.
      if (run.iterations == 0) continue;
      // The accumulated time is in seconds whatever unit the table shows: 6 s over 3 iterations
      // stores 2.0. A repeated name overwrites its earlier entry.
      seconds_[run.benchmark_name()] =
          run.real_accumulated_time / static_cast<double>(run.iterations);
    }
  }

 private:
  std::map<std::string, double>& seconds_;
};

}  // namespace

std::map<std::string, double> RunAndCollect(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  std::map<std::string, double> seconds;
  CollectingReporter reporter(seconds);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return seconds;
}

double PeakMemoryMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB, so 20480 becomes 20.0.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace homofon::bench
