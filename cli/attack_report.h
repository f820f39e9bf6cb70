// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "attack/verdict.h"

// What both forms of attack say on standard error, and how their searches
// run beside a progress line.
namespace homofon::cli {

// The nouns a report counts in: codes and characters for Homofon text,
// symbols for a cipher of free homophones.
struct ReportNouns {
  const char* distinct_one;
  const char* distinct_many;
  const char* unit_one;
  const char* unit_many;
  const char* scored_unit;  // what bits are per: "character", "letter"
};

struct ReportFacts {
  attack::Confidence confidence = attack::Confidence::kProbablyWrong;
  attack::Reason reason = attack::Reason::kNone;
  const attack::ReadingEvidence* evidence = nullptr;
  std::size_t needed = 0;  // units of text needed, for too little text
  std::size_t distinct = 0;
  std::uint64_t units = 0;
};

// "attack: N distinct codes in M characters; the reading scores ...: verdict".
std::string AttackReport(const ReportFacts& facts, const ReportNouns& nouns,
                         const std::string& language);

// Runs `search` on a thread of its own while a progress line shows how far
// it has come: by the moves done out of `planned_moves`, or under a time
// budget by the time spent. Without a thread to spare it runs here, with no
// line.
void RunWithProgress(const std::function<void()>& search,
                     std::optional<std::chrono::milliseconds> budget, std::uint64_t planned_moves,
                     const std::atomic<std::uint64_t>& moves_done, int output_fd, bool show);

}  // namespace homofon::cli
