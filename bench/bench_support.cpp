#include "bench/bench_support.h"

#include <sys/resource.h>

#include <cstdint>

namespace homofon::bench {

Text GeneratePlainText(std::size_t size) {
  static constexpr char32_t kExtras[] = {U' ', U' ', U' ', U'\u0105', U'\u00E9', U'\u0142'};
  std::uint64_t state = 0x5EED;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state >> 33);
  };
  Text text;
  text.reserve(size + 128);
  while (text.size() < size) {
    const std::uint32_t length = 40 + next() % 80;
    for (std::uint32_t i = 0; i < length; ++i) {
      const std::uint32_t pick = next() % 100;
      text.push_back(pick < 85 ? static_cast<char32_t>(0x21 + next() % 94)
                               : kExtras[next() % std::size(kExtras)]);
    }
    text += U"\r\n";
  }
  return text;
}

namespace {

class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  explicit CollectingReporter(std::map<std::string, double>& seconds) : seconds_(seconds) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.iterations == 0) continue;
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
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace homofon::bench
