// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "attack/attack.h"
#include "attack/model/letter_model.h"
#include "attack/input/symbol_text.h"
#include "attack/verdict.h"
#include "core/error/error.h"

// Reading a cipher of free homophones: each symbol stands for one letter of
// the plaintext, and a letter may have any number of symbols, none
// included, as in the ciphers written by hand that people bring to a
// solver.
namespace homofon::attack {

struct FreeAttackOptions {
  std::uint64_t seed = 1;
  unsigned threads = 1;
  Effort effort;
  // Letters (numbers among the model's letters) known to stand in the
  // plaintext in this order: the search keeps them placed somewhere.
  std::vector<int> crib;
  // Symbols held on a letter through the search: (symbol number, letter).
  std::vector<std::pair<std::uint32_t, int>> fixed;
  std::atomic<std::uint64_t>* moves_done = nullptr;
  SearchSeams seams;  // tests' own, see SearchSeams
};

struct FreeAttackOutcome {
  std::vector<int> letter_of_symbol;  // by symbol number: the letter it is read as
  std::uint64_t moves = 0;
  unsigned runs = 0;
  bool crib_placed = true;  // whether the crib fitted anywhere (true without one)
  ReadingEvidence evidence;
  Confidence confidence = Confidence::kProbablyWrong;
  Reason reason = Reason::kNone;
  std::size_t characters_needed = 0;
};

// The search's total number of moves for the options, for a progress
// display; 0 when a time budget rules instead.
std::uint64_t PlannedFreeMoves(const FreeAttackOptions& options, const SymbolText& text);

// Attacks `text` with `model`. For the same options (threads aside, and
// without a time budget) the reading is the same on every run and every
// platform. The error (kSystem) is the system's failure: memory or threads.
Expected<FreeAttackOutcome> RunFreeAttack(const SymbolText& text, const LetterModel& model,
                                          const FreeAttackOptions& options);

}  // namespace homofon::attack
