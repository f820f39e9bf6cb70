// SPDX-License-Identifier: GPL-3.0-or-later
// homofon-cli as a filter on a large text, where the disk is what it waits
// for: "encode FILE -o OUT" into a place (tmpfs by default) beside the floor
// of writing its output there, dd of as many bytes as the codes take, and
// "decode" of those codes to /dev/null beside cat of them. Each time is the
// median of the runs, each memory figure the largest of any run.
// Targets: encode at least 400 MB/s of input and within 2 times the floor;
// decode at least 800 MB/s of codes; memory under 16 MB.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_support.h"

extern char** environ;

namespace homofon::bench {
namespace {

struct Timed {
  double seconds = 0;
  double peak_mb = 0;  // the child's peak resident memory
  bool succeeded = false;
};

// Runs `args` with standard output to `output` and reports its time and
// memory.
Timed Run(const std::vector<std::string>& args, const std::string& output) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  Timed timed;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    timed.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timed.peak_mb = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;
    timed.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (!timed.succeeded) std::fprintf(stderr, "failed: %s\n", args.front().c_str());
  return timed;
}

struct Figures {
  std::vector<double> seconds;
  double peak_mb = 0;
  bool succeeded = true;

  void Add(const Timed& timed) {
    seconds.push_back(timed.seconds);
    peak_mb = std::max(peak_mb, timed.peak_mb);
    succeeded = succeeded && timed.succeeded;
  }
  double Median() const {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0 : sorted[sorted.size() / 2];
  }
};

// The sample text repeated to `size` bytes, cut at a line's end.
bool WriteInput(const std::filesystem::path& sample, std::size_t size,
                const std::filesystem::path& to) {
  std::ifstream in(sample, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (text.empty()) return false;
  if (text.back() != '\n') text += '\n';
  std::ofstream out(to, std::ios::binary);
  std::size_t written = 0;
  for (; written + text.size() <= size; written += text.size()) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  const std::size_t rest = text.rfind('\n', size - written);
  if (rest != std::string::npos) out.write(text.data(), static_cast<std::streamsize>(rest + 1));
  return static_cast<bool>(out);
}

}  // namespace
}  // namespace homofon::bench

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using homofon::bench::Figures;
  using homofon::bench::Run;
  std::string cli, key, sample, place, size_text, runs_text;
  homofon::bench::BenchArguments arguments(
      "[options]",
      "Times homofon-cli encode FILE -o OUT and decode FILE > /dev/null on a large text, "
      "beside dd and cat of the same bytes.");
  arguments.AddOption("cli", "HOMOFON_CLI", HOMOFON_BIN_DIR "/homofon-cli", "the program", &cli);
  arguments.AddOption("key", "HOMOFON_KEY_DIR", HOMOFON_BIN_DIR, "the key's directory", &key);
  arguments.AddOption("text", "HOMOFON_BENCH_TEXT", HOMOFON_HELD_OUT_DIR "/held-out-pl.txt",
                      "the sample text, repeated to the size", &sample);
  arguments.AddOption("dir", "HOMOFON_BENCH_DIR", "/dev/shm", "where the input and the output go",
                      &place);
  arguments.AddOption("mib", "", "256", "the input's size in MiB", &size_text);
  arguments.AddOption("runs", "", "3", "runs of each command", &runs_text);
  if (const auto stop = arguments.Parse(&argc, argv)) return *stop;
  const auto mib = homofon::bench::ParseCount(size_text, 1);
  const auto runs = homofon::bench::ParseCount(runs_text, 1);
  if (!mib || !runs) {
    std::fprintf(stderr, "filter_bench: --mib and --runs take a whole number above 0\n");
    return 2;
  }

  const fs::path input = fs::path(place) / "homofon-filter-bench.txt";
  const fs::path codes = fs::path(place) / "homofon-filter-bench.enc";
  const fs::path floor = fs::path(place) / "homofon-filter-bench.floor";
  const std::size_t size = static_cast<std::size_t>(*mib) << 20;
  if (!homofon::bench::WriteInput(sample, size, input)) {
    std::fprintf(stderr, "filter_bench: cannot make %s from %s\n", input.c_str(), sample.c_str());
    return 1;
  }
  const double input_mb = static_cast<double>(fs::file_size(input)) / 1e6;

  Figures encode, write_floor, decode, read_floor;
  for (long long run = 0; run < *runs; ++run) {
    // Replacing the codes of the run before would add the freeing of their
    // pages, which the floor does not pay.
    fs::remove(codes);
    encode.Add(Run({cli, "encode", "--quiet", "--key", key, input.native(), "-o", codes.native()},
                   "/dev/null"));
    std::error_code missing;
    const std::uintmax_t codes_size = fs::file_size(codes, missing);
    if (missing) break;
    fs::remove(floor);
    // The codes' size in pieces of 1 MiB, rounded up.
    write_floor.Add(
        Run({"dd", "if=/dev/zero", "of=" + floor.native(), "bs=1M",
             "count=" + std::to_string((codes_size + (1 << 20) - 1) >> 20), "status=none"},
            "/dev/null"));
    fs::remove(floor);
    decode.Add(Run({cli, "decode", "--quiet", "--key", key, codes.native()}, "/dev/null"));
    read_floor.Add(Run({"cat", codes.native()}, "/dev/null"));
  }
  std::error_code missing;
  const double codes_mb = static_cast<double>(fs::file_size(codes, missing)) / 1e6;
  fs::remove(input);
  fs::remove(codes, missing);
  if (missing || !encode.succeeded || !decode.succeeded || !write_floor.succeeded) return 1;

  std::printf("%s, %.0f MB of input, %.0f MB of codes, in %s; median of %lld runs\n",
              sample.c_str(), input_mb, codes_mb, place.c_str(), *runs);
  std::printf("encode FILE -o OUT  %7.3f s  %7.0f MB/s of input   (target >= 400)  %5.1f MB\n",
              encode.Median(), input_mb / encode.Median(), encode.peak_mb);
  std::printf("  dd of the codes   %7.3f s  encode over it %.2f        (target <= 2)\n",
              write_floor.Median(), encode.Median() / write_floor.Median());
  std::printf("decode > /dev/null  %7.3f s  %7.0f MB/s of codes   (target >= 800)  %5.1f MB\n",
              decode.Median(), codes_mb / decode.Median(), decode.peak_mb);
  std::printf("  cat of the codes  %7.3f s  decode over it %.2f\n", read_floor.Median(),
              decode.Median() / read_floor.Median());
  std::printf("memory target: under 16 MB\n");
  return 0;
}
