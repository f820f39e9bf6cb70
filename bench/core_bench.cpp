// Throughput of "Koduj" and "Dekoduj" on generated text with the default key,
// beside the plain algorithm that compares every character with every alphabet
// entry and every group with every code.
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_support.h"
#include "bench/literal_cipher.h"
#include "core/decoder.h"
#include "core/encoder.h"
#include "core/key.h"

namespace homofon::bench {
namespace {

constexpr std::size_t kMiB = 1 << 20;

const Key& DefaultKey() {
  static const Key key = ReadKeyLibraries(HOMOFON_BIN_DIR);
  return key;
}

const MemoryLineList& Plain(std::size_t size) {
  static std::map<std::size_t, MemoryLineList> cache;
  auto found = cache.find(size);
  if (found == cache.end()) found = cache.emplace(size, GeneratePlainText(size)).first;
  return found->second;
}

const MemoryLineList& Encoded(std::size_t size) {
  static std::map<std::size_t, MemoryLineList> cache;
  auto found = cache.find(size);
  if (found == cache.end()) {
    MemoryLineList encoded;
    Draw draw;
    EncodeLines(DefaultKey().alphabet, DefaultKey().code_table, draw, Plain(size), encoded);
    found = cache.emplace(size, std::move(encoded)).first;
  }
  return found->second;
}

template <bool kLiteral>
void BM_Encode(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) * kMiB;
  const MemoryLineList& source = Plain(size);
  const Key& key = DefaultKey();
  Draw draw;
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

template <bool kLiteral>
void BM_Decode(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) * kMiB;
  const MemoryLineList& source = Encoded(size);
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

// The literal algorithm takes a second or more per pass, so the default would
// time it once; three passes keep one slow moment of the machine from
// deciding the ratio. The library puts the count in the benchmark's name.
constexpr int kLiteralPasses = 3;
const std::string kLiteralSuffix = "/iterations:" + std::to_string(kLiteralPasses);

BENCHMARK(BM_Encode<false>)->Name("Encode")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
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

}  // namespace
}  // namespace homofon::bench

int main(int argc, char** argv) {
  using homofon::bench::kLiteralSuffix;
  using homofon::bench::PeakMemoryMiB;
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
  std::printf("Peak memory: %.1f MiB\n", PeakMemoryMiB());
  return 0;
}
