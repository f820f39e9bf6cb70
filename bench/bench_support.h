#pragma once

#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "core/text.h"

namespace homofon::bench {

// Plain text of about `size` characters in lines of 40 to 119: mostly symbols
// of the default alphabet, with spaces and a few letters outside it, from a
// fixed seed so that every run measures the same text.
Text GeneratePlainText(std::size_t size);

// Runs the registered benchmarks, printing the usual table, and returns the
// real time of one iteration of each, in seconds, by benchmark name.
std::map<std::string, double> RunAndCollect(int* argc, char** argv);

// The process's peak resident memory so far, in MiB.
double PeakMemoryMiB();

}  // namespace homofon::bench
