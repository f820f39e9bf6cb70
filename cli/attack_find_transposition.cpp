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
#include "cli/attack_transposition.h"

namespace homofon::cli {

namespace {

bool SameChain(const std::vector<attack::Transform>& a, const std::vector<attack::Transform>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const attack::Transform& x, const attack::Transform& y) {
                      return x.written == y.written;
                    });
}

std::vector<std::string> WrittenChain(const std::vector<attack::Transform>& chain) {
  std::vector<std::string> written;
  for (const attack::Transform& transform : chain) written.push_back(transform.written);
  return written;
}

}  // namespace

std::string ChainWords(const std::vector<std::string>& chain) {
  if (chain.empty()) return "as written";
  std::string words;
  for (const std::string& written : chain) words += (words.empty() ? "" : " ") + written;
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
  struct Read {
    std::vector<attack::Transform> chain;
    ReadCandidate candidate;
    std::vector<std::uint32_t> order;
    std::vector<int> reading;
    bool done = false;
    bool most_repeating = false;  // among the first of its family
  };
  std::vector<Read> reads;
  {
    std::size_t of_family[4] = {0, 0, 0, 0};
    for (attack::TranspositionCandidate& ranked : attack::RankedCandidates(
             grid, cipher.stretches[0], CandidatesGlancedAt(settings.effort))) {
      Read read;
      const std::size_t family = std::min<std::size_t>(ranked.sections, 3);
      read.most_repeating = of_family[family]++ < kMostRepeatingReadFully;
      read.candidate.repeated_pairs = ranked.repeated_pairs;
      read.chain = std::move(ranked.chain);
      reads.push_back(std::move(read));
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
  const auto stopped = [&] {
    if (settings.interrupt && settings.interrupt->Interrupted()) return true;
    // Under a time budget, half of it for the glances.
    return settings.effort.budget &&
           std::chrono::steady_clock::now() - started > *settings.effort.budget / 2;
  };
  // Glances at each of `list`; those not reached (an interrupt, the budget)
  // are let go.
  const auto glance_at = [&](std::vector<Read>& list) -> Expected<void> {
    std::atomic<std::size_t> next{0};
    std::mutex failure_mutex;
    std::optional<Error> failure;
    const auto work = [&] {
      for (std::size_t i = next++; i < list.size(); i = next++) {
        if (stopped()) return;
        Read& read = list[i];
        Expected<std::vector<std::uint32_t>> order = attack::PlaintextOrder(grid, read.chain);
        if (!order) continue;  // each was tried on this grid already
        Expected<attack::AttackOutcome> outcome =
            form.Attack(InLettersOrder(cipher, *order), glance);
        if (!outcome) {
          const std::lock_guard lock(failure_mutex);
          if (!failure) failure = outcome.error();
          return;
        }
        read.candidate.chain = WrittenChain(read.chain);
        read.candidate.evidence = outcome->evidence;
        read.candidate.verdict = outcome->verdict;
        read.order = std::move(*order);
        read.reading = std::move(outcome->search.reading);
        read.done = true;
      }
    };
    {
      std::vector<std::jthread> workers;
      for (unsigned t = 1; t < std::max(1u, settings.threads); ++t) workers.emplace_back(work);
      work();
    }
    if (failure) return tl::unexpected(*failure);
    std::erase_if(list, [](const Read& read) { return !read.done; });
    return {};
  };
  const auto better = [](const Read& a, const Read& b) {
    if (a.candidate.read_fully != b.candidate.read_fully) return a.candidate.read_fully;
    return a.candidate.evidence.bits_per_character < b.candidate.evidence.bits_per_character;
  };
  attack::SearchSettings full = glance;
  full.effort = settings.effort;
  full.threads = settings.threads;
  const auto read_fully = [&](Read& read) -> Expected<void> {
    Expected<attack::AttackOutcome> outcome = form.Attack(InLettersOrder(cipher, read.order), full);
    if (!outcome) return tl::unexpected(outcome.error());
    read.candidate.evidence = outcome->evidence;
    read.candidate.verdict = outcome->verdict;
    read.candidate.read_fully = true;
    read.reading = std::move(outcome->search.reading);
    return {};
  };

  if (Expected<void> glanced = glance_at(reads); !glanced) {
    return tl::unexpected(glanced.error());
  }
  std::stable_sort(reads.begin(), reads.end(), better);
  std::vector<std::size_t> fully;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    if (i < kCandidatesReadFully || reads[i].most_repeating) fully.push_back(i);
  }
  if (full.effort.budget) {
    // What is left of the budget, shared among the full readings and the
    // best's neighbours.
    const auto left = *settings.effort.budget - (std::chrono::steady_clock::now() - started);
    full.effort.budget = std::max(std::chrono::milliseconds(100),
                                  std::chrono::duration_cast<std::chrono::milliseconds>(left) /
                                      static_cast<long>(fully.size() + kNeighboursReadFully));
  }
  for (const std::size_t i : fully) {
    if (settings.interrupt && settings.interrupt->Interrupted()) break;
    if (Expected<void> read = read_fully(reads[i]); !read) return tl::unexpected(read.error());
  }
  std::stable_sort(reads.begin(), reads.end(), better);

  // The best chain's sections moved a row or two either way, its last
  // section walked or left as written, or split from its last rows: a split
  // that is nearly right reads nearly as well as the right one, which may
  // not have been among those glanced at.
  if (!reads.empty() && !(settings.interrupt && settings.interrupt->Interrupted())) {
    std::vector<Read> neighbours;
    for (std::vector<attack::Transform>& chain : attack::NeighbourChains(grid, reads[0].chain)) {
      // One glanced at already may be read again here: a glance of a hard
      // cipher tells little.
      const bool seen = std::any_of(reads.begin(), reads.end(), [&](const Read& read) {
        return read.candidate.read_fully && SameChain(read.chain, chain);
      });
      if (seen) continue;
      Read read;
      read.chain = std::move(chain);
      neighbours.push_back(std::move(read));
    }
    // A neighbour holds most of the best's order: the best's key, as it
    // stands, reads it better when it is nearer the right order, with no
    // search at all.
    for (Read& read : neighbours) {
      Expected<std::vector<std::uint32_t>> order = attack::PlaintextOrder(grid, read.chain);
      if (!order) continue;
      read.candidate.chain = WrittenChain(read.chain);
      read.candidate.evidence = form.Score(InLettersOrder(cipher, *order), reads[0].reading);
      read.order = std::move(*order);
      read.done = true;
    }
    std::erase_if(neighbours, [](const Read& read) { return !read.done; });
    std::stable_sort(neighbours.begin(), neighbours.end(), better);
    for (std::size_t i = 0; i < std::min(kNeighboursReadFully, neighbours.size()); ++i) {
      if (settings.interrupt && settings.interrupt->Interrupted()) break;
      if (Expected<void> read = read_fully(neighbours[i]); !read) {
        return tl::unexpected(read.error());
      }
    }
    for (Read& read : neighbours) {
      std::erase_if(reads, [&](const Read& other) { return SameChain(other.chain, read.chain); });
      reads.push_back(std::move(read));
    }
    std::stable_sort(reads.begin(), reads.end(), better);
  }
  std::vector<ReadCandidate> candidates;
  for (Read& read : reads) candidates.push_back(std::move(read.candidate));
  return candidates;
}

}  // namespace homofon::cli
