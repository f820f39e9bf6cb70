// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>
// psapi.h needs the types of windows.h first.
#include <psapi.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/process_probe.h"
#include "tests/support/temporary_directory.h"

namespace homofon::testing {
namespace {

std::uint64_t ReadTransferCount() {
  IO_COUNTERS counters{};
  if (!::GetProcessIoCounters(::GetCurrentProcess(), &counters)) return 0;
  return counters.ReadTransferCount;
}

// Whether the system counts reads at all: a file of known size is read once
// and the count must grow by at least that much.
bool CountsReads() {
  static const bool counts = [] {
    const TemporaryDirectory directory;
    const std::filesystem::path file = directory / "probe";
    std::ofstream(file, std::ios::binary) << std::string(1 << 16, 'x');
    const std::uint64_t before = ReadTransferCount();
    {
      std::ifstream in(file, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return ReadTransferCount() - before >= (1 << 16);
  }();
  return counts;
}

}  // namespace

std::optional<std::uint64_t> BytesReadSoFar() {
  if (!CountsReads()) return std::nullopt;
  return ReadTransferCount();
}

long PeakResidentKiB() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return static_cast<long>(counters.PeakWorkingSetSize / 1024);
}

}  // namespace homofon::testing
