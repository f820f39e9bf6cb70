// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/resource.h>

#include <fstream>
#include <string>

#include "tests/support/process_probe.h"

namespace homofon::testing {

// Takes figures the system keeps on this process: the rchar count from /proc/self/io, or nullopt
// when that cannot be read, and peak memory from getrusage.
std::optional<std::uint64_t> BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return std::nullopt;
}

long PeakResidentKiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // Linux already states ru_maxrss in KiB.
  return usage.ru_maxrss;
}

}  // namespace homofon::testing
