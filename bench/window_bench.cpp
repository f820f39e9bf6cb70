// SPDX-License-Identifier: GPL-3.0-or-later
// "Koduj" and "Dekoduj" driven through the real window, offscreen, on a
// generated 5 MiB text, each beside its floor: what the widget itself costs to
// take the same output in one setPlainText into a fresh area. The commands add
// reading the source area, the cipher and the conversions; the targets are
// Koduj within 1.5 times its floor and Dekoduj within 1.3.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "bench/benchmark_runs.h"
#include "ui/application.h"
#include "ui/tform1.h"

namespace homofon::bench {
namespace {

constexpr std::size_t kTextSize = 5u << 20;

std::string key_directory;  // from the command line

QString ToQString(const Text& text) {
  return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

// One window for the whole run, shown, with the generated text in Memo1 and,
// once encoded, its codes in Memo2, as a person would have it.
TForm1& Window() {
  static TForm1* window = [] {
    auto* w = new TForm1(key_directory);
    w->show();
    w->Memo1->setPlainText(ToQString(GeneratePlainText(kTextSize)));
    w->Button1->click();
    QCoreApplication::processEvents();
    return w;
  }();
  return *window;
}

// Runs `update` on every iteration and lets the window settle afterwards, so
// layout and painting that the update causes are counted for commands and
// floors alike.
template <typename Update>
void Measure(benchmark::State& state, Update update) {
  for (auto _ : state) {
    update();
    QCoreApplication::processEvents();
  }
}

void BM_Koduj(benchmark::State& state) {
  QPushButton* koduj = Window().Button1;
  Measure(state, [koduj] { koduj->click(); });
}

void BM_Dekoduj(benchmark::State& state) {
  QPushButton* dekoduj = Window().Button2;
  Measure(state, [dekoduj] { dekoduj->click(); });
}

// A fresh area of the same size in the same window, made outside the timing.
void Floor(benchmark::State& state, QPlainTextEdit& like) {
  const QString output = like.toPlainText();
  for (auto _ : state) {
    state.PauseTiming();
    auto fresh = std::make_unique<QPlainTextEdit>(like.parentWidget());
    fresh->setGeometry(like.geometry());
    fresh->setLineWrapMode(like.lineWrapMode());
    fresh->setHorizontalScrollBarPolicy(like.horizontalScrollBarPolicy());
    fresh->setVerticalScrollBarPolicy(like.verticalScrollBarPolicy());
    fresh->show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    fresh->setPlainText(output);
    QCoreApplication::processEvents();
    state.PauseTiming();
    fresh.reset();
    state.ResumeTiming();
  }
}

void BM_KodujFloor(benchmark::State& state) {
  Window().Button1->click();
  Floor(state, *Window().Memo2);
}

void BM_DekodujFloor(benchmark::State& state) {
  Window().Button2->click();
  Floor(state, *Window().Memo3);
}

BENCHMARK(BM_Koduj)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_KodujFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Dekoduj)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DekodujFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace homofon::bench

int main(int argc, char** argv) {
  homofon::bench::BenchArguments arguments(
      "[options]",
      "Times Koduj and Dekoduj through the Qt window, offscreen, on 5 MiB of generated text, "
      "each beside the floor of setting the same output into a fresh area.");
  arguments.AddOption("key", "HOMOFON_KEY_DIR", HOMOFON_BIN_DIR, "the key's directory",
                      &homofon::bench::key_directory);
  arguments.PassThrough("--benchmark_", "Google Benchmark's own options (--benchmark_filter=...)");
  if (const auto stop = arguments.Parse(&argc, argv)) return *stop;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  homofon::Application application(argc, argv);
  // Google Benchmark names a run after its options too: "BM_Koduj/iterations:3/...".
  std::map<std::string, double> seconds;
  for (const auto& [name, time] : homofon::bench::RunAndCollect(&argc, argv)) {
    seconds[name.substr(0, name.find('/'))] = time;
  }
  std::printf(
      "\nText: %zu characters; targets: Koduj within 1.5 times its floor, Dekoduj within 1.3.\n",
      homofon::bench::kTextSize);
  for (const char* command : {"BM_Koduj", "BM_Dekoduj"}) {
    const auto time = seconds.find(command);
    const auto floor = seconds.find(std::string(command) + "Floor");
    if (time == seconds.end() || floor == seconds.end() || floor->second <= 0) continue;
    std::printf("%-11s %8.1f ms, floor %8.1f ms, ratio %.2f\n", command + 3, time->second * 1e3,
                floor->second * 1e3, time->second / floor->second);
  }
  std::printf("Peak memory: %.0f MiB\n", homofon::bench::PeakMemoryMiB());
  return 0;
}
