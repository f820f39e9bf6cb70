// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/plain_text.h"

namespace homofon::bench {

// Runs the registered benchmarks, printing the usual table, and returns the
// real time of one iteration of each, in seconds, by benchmark name.
std::map<std::string, double> RunAndCollect(int* argc, char** argv);

// The process's peak resident memory so far, in MiB.
double PeakMemoryMiB();

}  // namespace homofon::bench
