// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <thread>
#include <utility>

#include "core/key/key.h"

namespace homofon {

namespace {

std::function<void()>& ReadHook() {
  static std::function<void()> hook;
  return hook;
}

KeyReading ReadKeyOnce(const std::filesystem::path& directory) {
  KeyReading reading;
  reading.findings.alphabet = LoadAlphabet(directory, reading.key.alphabet);
  reading.findings.code_table = LoadCodeTable(directory, reading.key.code_table);
  if (ReadHook()) ReadHook()();
  return reading;
}

// What a reader sees between a writer's two renames: two whole libraries
// with different marks (the new one always carries one), or (the first pair
// in a directory) a whole library that carries a mark without its partner.
// Damaged libraries and libraries made elsewhere are never in that state.
bool LooksHalfReplaced(const KeyFindings& findings) {
  const auto whole = [](const LibraryFinding& finding) {
    return finding.Opened() && finding.damage.empty();
  };
  const auto missing = [](const LibraryFinding& finding) {
    return finding.status == LibraryStatus::kMissing;
  };
  const LibraryFinding& alphabet = findings.alphabet;
  const LibraryFinding& codes = findings.code_table;
  if (whole(alphabet) && whole(codes)) return alphabet.pair_mark != codes.pair_mark;
  return (missing(alphabet) && whole(codes) && !codes.pair_mark.empty()) ||
         (missing(codes) && whole(alphabet) && !alphabet.pair_mark.empty());
}

// The writer renames the second library straight after the first, so the
// first pause is nearly always enough; the longer ones cover a writer that
// the system set aside in between. A pair that stays mixed costs 0.3 s.
constexpr std::chrono::milliseconds kPausesBeforeRereading[] = {
    std::chrono::milliseconds(10), std::chrono::milliseconds(50), std::chrono::milliseconds(250)};

}  // namespace

void SetKeyReadHook(std::function<void()> hook) { ReadHook() = std::move(hook); }

KeyReading ReadKey(const std::filesystem::path& directory) {
  KeyReading reading = ReadKeyOnce(directory);
  for (const std::chrono::milliseconds pause : kPausesBeforeRereading) {
    if (!LooksHalfReplaced(reading.findings)) break;
    std::this_thread::sleep_for(pause);
    reading = ReadKeyOnce(directory);
  }
  return reading;
}

}  // namespace homofon
