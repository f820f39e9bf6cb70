// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/attack_find_transposition.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "attack/transposition/candidates.h"

namespace homofon::cli {

namespace {

attack::Cipher InOrder(const attack::Cipher& cipher, const std::vector<std::uint32_t>& order) {
  attack::Cipher transposed = cipher;
  for (std::size_t k = 0; k < order.size(); ++k) {
    transposed.stretches[0][k] = cipher.stretches[0][order[k]];
  }
  return transposed;
}

}  // namespace

std::string ChainWords(const std::vector<std::string>& chain) {
  if (chain.empty()) return "as written";
  std::string words;
  for (const std::string& spec : chain) words += (words.empty() ? "" : " ") + spec;
  return words;
}

std::size_t CandidatesGlancedAt(const attack::Effort& effort) {
  switch (effort.level) {
    case attack::EffortLevel::kGlance:
    case attack::EffortLevel::kQuick:
      return 96;
    case attack::EffortLevel::kNormal:
      return 384;
    case attack::EffortLevel::kThorough:
      return 1536;
  }
  return 96;
}

Expected<std::vector<ReadCandidate>> FindTransposition(const AttackForm& form,
                                                       const attack::Grid& grid,
                                                       const attack::Cipher& cipher,
                                                       const attack::SearchSettings& settings) {
  const auto started = std::chrono::steady_clock::now();
  const std::vector<attack::TranspositionCandidate> ranked =
      attack::RankedCandidates(grid, cipher.stretches[0], CandidatesGlancedAt(settings.effort));
  struct Read {
    ReadCandidate candidate;
    std::vector<std::uint32_t> order;
    bool done = false;
    bool most_repeating = false;  // among the first of its family
  };
  std::vector<Read> reads(ranked.size());
  {
    std::size_t of_family[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < ranked.size(); ++i) {
      const std::size_t family = std::min<std::size_t>(ranked[i].sections, 3);
      reads[i].most_repeating = of_family[family]++ < kMostRepeatingReadFully;
    }
  }
  // Each candidate is glanced at on one thread, as many at once as the
  // attack has threads: a search of a few runs keeps no more threads busy.
  attack::SearchSettings glance = settings;
  glance.effort = {attack::EffortLevel::kGlance, std::nullopt};
  glance.threads = 1;
  glance.readings = 1;
  glance.moves_done = nullptr;
  glance.on_better = {};
  std::atomic<std::size_t> next{0};
  std::mutex failure_mutex;
  std::optional<Error> failure;
  const auto stopped = [&] {
    if (settings.interrupt && settings.interrupt->Interrupted()) return true;
    // Under a time budget, half of it for the glances.
    return settings.effort.budget &&
           std::chrono::steady_clock::now() - started > *settings.effort.budget / 2;
  };
  const auto work = [&] {
    for (std::size_t i = next++; i < ranked.size(); i = next++) {
      if (stopped()) return;
      Read& read = reads[i];
      Expected<std::vector<std::uint32_t>> order = attack::PlaintextOrder(grid, ranked[i].chain);
      if (!order) continue;  // each was tried on this grid already
      Expected<attack::AttackOutcome> outcome = form.Attack(InOrder(cipher, *order), glance);
      if (!outcome) {
        const std::lock_guard lock(failure_mutex);
        if (!failure) failure = outcome.error();
        return;
      }
      for (const attack::Transform& transform : ranked[i].chain) {
        read.candidate.chain.push_back(transform.spec);
      }
      read.candidate.repeated_pairs = ranked[i].repeated_pairs;
      read.candidate.evidence = outcome->evidence;
      read.candidate.verdict = outcome->verdict;
      read.order = std::move(*order);
      read.done = true;
    }
  };
  {
    std::vector<std::jthread> workers;
    for (unsigned t = 1; t < std::max(1u, settings.threads); ++t) workers.emplace_back(work);
    work();
  }
  if (failure) return tl::unexpected(*failure);
  std::erase_if(reads, [](const Read& read) { return !read.done; });
  const auto better = [](const Read& a, const Read& b) {
    if (a.candidate.read_fully != b.candidate.read_fully) return a.candidate.read_fully;
    return a.candidate.evidence.bits_per_character < b.candidate.evidence.bits_per_character;
  };
  std::stable_sort(reads.begin(), reads.end(), better);
  attack::SearchSettings full = glance;
  full.effort = settings.effort;
  full.threads = settings.threads;
  std::vector<std::size_t> fully;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    if (i < kCandidatesReadFully || reads[i].most_repeating) fully.push_back(i);
  }
  if (full.effort.budget) {
    // What is left of the budget, shared among the full readings.
    const auto left = *settings.effort.budget - (std::chrono::steady_clock::now() - started);
    full.effort.budget = std::max(std::chrono::milliseconds(100),
                                  std::chrono::duration_cast<std::chrono::milliseconds>(left) /
                                      static_cast<long>(fully.size()));
  }
  for (const std::size_t i : fully) {
    if (settings.interrupt && settings.interrupt->Interrupted()) break;
    Expected<attack::AttackOutcome> outcome = form.Attack(InOrder(cipher, reads[i].order), full);
    if (!outcome) return tl::unexpected(outcome.error());
    reads[i].candidate.evidence = outcome->evidence;
    reads[i].candidate.verdict = outcome->verdict;
    reads[i].candidate.read_fully = true;
  }
  std::stable_sort(reads.begin(), reads.end(), better);
  std::vector<ReadCandidate> candidates;
  for (Read& read : reads) candidates.push_back(std::move(read.candidate));
  return candidates;
}

}  // namespace homofon::cli
