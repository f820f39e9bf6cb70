// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of "Koduj" and "Dekoduj" on generated text with the default key,
// beside the plain algorithm that compares every character with every alphabet
// entry and every group with every code, and beside the byte streams that
// homofon-cli runs: UTF-8 in, UTF-8 out, the same work end to end.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "bench/benchmark_runs.h"
#include "core/cipher/decoder.h"
#include "core/cipher/encoder.h"
#include "core/cipher/stream_decoder.h"
#include "core/cipher/stream_encoder.h"
#include "core/key/key.h"
#include "reference/literal_cipher.h"

extern char** environ;

namespace homofon::bench {
namespace {

constexpr std::size_t kMiB = 1 << 20;

// Set from the command line before any benchmark runs.
std::string key_directory;
std::string cli_program;

const Key& DefaultKey() {
  static const Key key = ReadKey(key_directory).key;
  return key;
}

// Texts by size in characters and line length (0: lines of 40 to 119).
using TextShape = std::pair<std::size_t, std::size_t>;

const MemoryLineList& Plain(TextShape shape) {
  static std::map<TextShape, MemoryLineList> cache;
  auto found = cache.find(shape);
  if (found == cache.end()) {
    found = cache.emplace(shape, GeneratePlainText(shape.first, shape.second)).first;
  }
  return found->second;
}

const MemoryLineList& Encoded(TextShape shape) {
  static std::map<TextShape, MemoryLineList> cache;
  auto found = cache.find(shape);
  if (found == cache.end()) {
    MemoryLineList encoded;
    Draw draw = Draw::Repeatable(1);
    EncodeLines(DefaultKey().alphabet, DefaultKey().code_table, draw, Plain(shape), encoded);
    found = cache.emplace(shape, std::move(encoded)).first;
  }
  return found->second;
}

// A line list as the bytes a file would hold: UTF-8, lines ending with LF.
std::string Utf8Lines(const MemoryLineList& lines) {
  std::string bytes;
  Text scratch;
  for (std::size_t i = 0; i < lines.Count(); ++i) {
    bytes += EncodeUtf8(lines.LineView(i, scratch));
    bytes += '\n';
  }
  return bytes;
}

// The benchmark's argument is the size, in MiB for the usual mixed lines and
// in millions of characters for fixed-length ones.
template <std::size_t kLineLength>
TextShape Shape(const benchmark::State& state) {
  const auto unit = kLineLength == 0 ? kMiB : std::size_t{1'000'000};
  return {static_cast<std::size_t>(state.range(0)) * unit, kLineLength};
}

template <bool kLiteral, std::size_t kLineLength = 0>
void BM_Encode(benchmark::State& state) {
  const TextShape shape = Shape<kLineLength>(state);
  const std::size_t size = shape.first;
  const MemoryLineList& source = Plain(shape);
  const Key& key = DefaultKey();
  Draw draw = Draw::Repeatable(1);
  // One target for every iteration, as the window keeps its areas: emptying
  // keeps the memory, so what is measured is the cipher, not first touches of
  // fresh pages.
  MemoryLineList target;
  auto encode = [&] {
    if constexpr (kLiteral) {
      reference::LiteralEncodeLines(key.alphabet, key.code_table, draw, source, target);
    } else {
      EncodeLines(key.alphabet, key.code_table, draw, source, target);
    }
  };
  encode();  // untimed: grows the target to its full size once
  for (auto _ : state) {
    encode();
    benchmark::DoNotOptimize(target);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

template <bool kLiteral, std::size_t kLineLength = 0>
void BM_Decode(benchmark::State& state) {
  const TextShape shape = Shape<kLineLength>(state);
  const std::size_t size = shape.first;
  const MemoryLineList& source = Encoded(shape);
  const Key& key = DefaultKey();
  // One target for every iteration, as the window keeps its areas: emptying
  // keeps the memory, so what is measured is the cipher, not first touches of
  // fresh pages.
  MemoryLineList target;
  auto decode = [&] {
    if constexpr (kLiteral) {
      reference::LiteralDecodeLines(key.alphabet, key.code_table, source, target);
    } else {
      DecodeLines(key.alphabet, key.code_table, source, target);
    }
  };
  decode();  // untimed, as for encoding
  for (auto _ : state) {
    decode();
    benchmark::DoNotOptimize(target);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Takes the output and drops it, as a write to /dev/null would.
class DiscardSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    written_ += bytes.size();
  }
  std::size_t written_ = 0;
};

// The piece size homofon-cli reads with.
constexpr std::size_t kPieceSize = std::size_t{1} << 16;

template <typename Stream>
void FeedInPieces(Stream& stream, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += kPieceSize) {
    stream.Feed(bytes.substr(at, kPieceSize));
  }
  stream.Finish();
}

// The same text as BM_Encode, as UTF-8 bytes through the stream, with the
// tables read into the stream's own index as every run of the command does.
template <std::size_t kLineLength>
void BM_StreamEncode(benchmark::State& state) {
  const TextShape shape = Shape<kLineLength>(state);
  const std::string bytes = Utf8Lines(Plain(shape));
  const Key& key = DefaultKey();
  Draw draw = Draw::Repeatable(1);
  for (auto _ : state) {
    DiscardSink sink;
    StreamEncoder encoder(key.alphabet, key.code_table, draw, sink);
    FeedInPieces(encoder, bytes);
    benchmark::DoNotOptimize(sink.written_);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shape.first));
}

template <std::size_t kLineLength>
void BM_StreamDecode(benchmark::State& state) {
  const TextShape shape = Shape<kLineLength>(state);
  const std::string bytes = Utf8Lines(Encoded(shape));
  const Key& key = DefaultKey();
  for (auto _ : state) {
    DiscardSink sink;
    StreamDecoder decoder(key.alphabet, key.code_table, sink);
    FeedInPieces(decoder, bytes);
    benchmark::DoNotOptimize(sink.written_);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shape.first));
}

// The built homofon-cli on the same text from a file to /dev/null: the
// stream plus reading, writing, starting the process and loading the key,
// which is what a person waits for.
std::filesystem::path CliInput(const std::string& bytes, const char* name) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / name;
  std::FILE* stream = std::fopen(file.c_str(), "wb");
  if (stream == nullptr) return {};
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fclose(stream);
  return file;
}

void RunCli(const char* command, const std::filesystem::path& input) {
  const std::string& program = cli_program;
  std::vector<std::string> args{program, command,       "--quiet",
                                "--key", key_directory, input.native()};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

template <bool kDecode>
void BM_Cli(benchmark::State& state) {
  const TextShape shape = Shape<80>(state);
  const std::string bytes = Utf8Lines(kDecode ? Encoded(shape) : Plain(shape));
  const std::filesystem::path input =
      CliInput(bytes, kDecode ? "homofon_bench_cli.enc" : "homofon_bench_cli.txt");
  for (auto _ : state) RunCli(kDecode ? "decode" : "encode", input);
  std::filesystem::remove(input);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shape.first));
}

// The literal algorithm takes a second or more per pass, so the default would
// time it once; three passes keep one slow moment of the machine from
// deciding the ratio. The library puts the count in the benchmark's name.
constexpr int kLiteralPasses = 3;
const std::string kLiteralSuffix = "/iterations:" + std::to_string(kLiteralPasses);

BENCHMARK(BM_Encode<false>)->Name("Encode")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode<false, 80>)->Name("Encode80")->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamEncode<80>)->Name("StreamEncode80")->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamEncode<0>)->Name("StreamEncode")->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cli<false>)->Name("CliEncode80")->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode<true>)
    ->Name("LiteralEncode")
    ->Arg(10)
    ->Iterations(kLiteralPasses)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<false>)->Name("Decode")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<true>)
    ->Name("LiteralDecode")
    ->Arg(10)
    ->Iterations(kLiteralPasses)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode<false, 80>)->Name("Decode80")->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamDecode<80>)->Name("StreamDecode80")->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamDecode<0>)->Name("StreamDecode")->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cli<true>)->Name("CliDecode80")->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace homofon::bench

int main(int argc, char** argv) {
  using homofon::bench::kLiteralSuffix;
  using homofon::bench::PeakMemoryMiB;
  homofon::bench::BenchArguments arguments(
      "[options]",
      "Times Koduj and Dekoduj on generated text with the default key, beside the plain "
      "algorithm, the byte streams and homofon-cli end to end, and prints the ratios.");
  arguments.AddOption("key", "HOMOFON_KEY_DIR", HOMOFON_BIN_DIR, "the key's directory",
                      &homofon::bench::key_directory);
  arguments.AddOption("cli", "HOMOFON_CLI", HOMOFON_BIN_DIR "/homofon-cli",
                      "the homofon-cli to time end to end", &homofon::bench::cli_program);
  arguments.PassThrough("--benchmark_", "Google Benchmark's own options (--benchmark_filter=...)");
  if (const auto stop = arguments.Parse(&argc, argv)) return *stop;
  const auto seconds = homofon::bench::RunAndCollect(&argc, argv);
  auto ratio = [&seconds](const std::string& numerator, const std::string& denominator) {
    const auto n = seconds.find(numerator);
    const auto d = seconds.find(denominator);
    return n == seconds.end() || d == seconds.end() ? 0.0 : n->second / d->second;
  };
  std::printf("\nSpeed-up over the literal algorithm, 10 MiB (target >= 50):\n");
  std::printf("  encode %8.1fx\n  decode %8.1fx\n",
              ratio("LiteralEncode/10" + kLiteralSuffix, "Encode/10"),
              ratio("LiteralDecode/10" + kLiteralSuffix, "Decode/10"));
  std::printf("Cost of 10 MiB over 1 MiB (target <= 12):\n");
  std::printf("  encode %8.2f\n  decode %8.2f\n", ratio("Encode/10", "Encode/1"),
              ratio("Decode/10", "Decode/1"));
  std::printf(
      "Byte streams (UTF-8 in and out) over the core's line lists, same text (target <= 2):\n");
  std::printf(
      "  encode, 4 MB of 80-character lines %6.2f\n  encode, 10 MiB                    %6.2f\n",
      ratio("StreamEncode80/4", "Encode80/4"), ratio("StreamEncode/10", "Encode/10"));
  std::printf(
      "  decode, 4 MB of 80-character lines %6.2f\n  decode, 10 MiB                    %6.2f\n",
      ratio("StreamDecode80/4", "Decode80/4"), ratio("StreamDecode/10", "Decode/10"));
  std::printf(
      "homofon-cli end to end (a file to /dev/null) over the core, 4 MB of 80-character lines "
      "(target <= 2):\n");
  std::printf("  encode %6.2f\n  decode %6.2f\n", ratio("CliEncode80/4/real_time", "Encode80/4"),
              ratio("CliDecode80/4/real_time", "Decode80/4"));
  std::printf("Peak memory: %.1f MiB\n", PeakMemoryMiB());
  return 0;
}
