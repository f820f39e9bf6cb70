// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "attack/input/cipher.h"
#include "attack/metropolis.h"
#include "attack/model/scoring_model.h"
#include "attack/search.h"
#include "core/key/code_tables.h"

namespace homofon::attack {

// The search reads the first this many groups of a longer text: a few
// thousand characters tell the key as well as more would, and a move costs
// time in proportion to the text. Codes that only the rest holds are placed
// on the whole text at the end.
inline constexpr std::size_t kSearchedGroups = 5000;

// The shape of Homofon's key: each of the alphabet's 94 symbols has exactly
// three codes, so a move swaps the symbols of two codes, and the codes a text
// does not hold stand in as codes the key has and the text never used. The
// text is scored by windows of four codes, a line end among them where one
// stands, each distinct window once with how often it stands there.
class ExactHomophones {
 public:
  using Model = ScoringModel;
  // Costs in the model's units; temperatures in sixteenths of them.
  static constexpr std::int64_t kDeltaUnitsPerCost = 1;
  static constexpr std::int64_t kTemperatureSteps = 16;
  static constexpr int kPolishPasses = 8;

  // A window holds the codes that one place's cost looks at.
  static constexpr std::uint32_t kWindow = ScoringModel::kWindow;
  struct Layout {
    std::vector<std::array<std::uint16_t, kWindow>> windows;  // oldest first; kNoCode a line end
    std::vector<std::uint32_t> weight;  // by window: places it stands in
    // By code: each place it has in a window, as window * kWindow + position.
    std::vector<std::vector<std::uint32_t>> slots;
    // By code: the windows that hold it, each once.
    std::vector<std::vector<std::uint32_t>> windows_of;
    std::vector<std::uint64_t> count;  // by code of the text: its places laid out
    std::size_t observed = 0;  // codes that occur; numbers from here to 281 stand for unseen ones
    std::size_t laid = 0;      // groups laid out
    // How often a window stands in the text on average, rounded: 1 for
    // prose, k for a text given k times over. A move's change of cost grows
    // with it, and the temperatures with it, so that a text given twice
    // reads as once.
    std::uint32_t repeats = 1;
  };
  // The windows of the first `at_most` groups of the sample, continuing
  // across its lines and stretches; with `only`, just the windows that hold
  // a code it marks, up to `places` of them.
  static Layout MakeLayout(const Cipher& cipher, std::size_t at_most,
                           const std::vector<bool>* only = nullptr,
                           std::size_t places = SIZE_MAX);

  // A place the crib may stand: the codes under it, in order.
  using Placement = std::vector<std::uint16_t>;

  ExactHomophones(const Cipher& cipher, const ScoringModel& model, const SearchSettings& settings);

  // The runs and moves of `level` for this text: one table for the shape.
  SearchEffort EffortFor(EffortLevel level) const;
  const Layout& Searched() const { return layout_; }
  const std::vector<Placement>& Placements() const { return placements_; }
  // The place of the text (from 0, line ends aside) where placement `number`
  // first stands; kUnknownPlace in a piece whose place was not kept.
  std::uint64_t PlaceOf(std::size_t number) const { return placement_places_[number]; }
  // Symbols drawn as a move's target, each as often as the language uses it
  // (at least once).
  const std::vector<std::uint8_t>& ByFrequency() const { return by_frequency_; }
  bool CribPlaced() const { return crib_placed_; }
  bool HasCoarse() const { return false; }
  // Whether no reading could be told from another: too few different
  // windows of codes (kFewestWindows), so that none of any reading.
  bool Hopeless() const;
  // The start of run 0, with no search.
  std::vector<int> Unsearched() const;
  // The moves one run makes of the `planned`: fewer when the text's codes
  // each stand in so many windows that a move costs more than in prose.
  std::uint64_t MovesFor(std::uint64_t planned) const;

  class Run;
  // Run `number` from its start: codes by falling count on the symbols by
  // falling frequency (or those of the settings' start where it names
  // them), the held codes moved onto their symbols.
  Run Start(unsigned number, Generator& generator) const;
  // A reading of a replica exchange's, from a random start: the codes dealt
  // out three to a symbol at random, the held codes on their symbols.
  Run Replica(Generator& generator) const;

  // `reading` (by cipher symbol) with the codes that only the rest of the
  // text holds placed among each other and the codes it never uses, the
  // others staying where they are; `pinned` by cipher symbol.
  std::vector<int> PlaceTheRest(const std::vector<int>& reading,
                                const std::vector<bool>& pinned) const;

 private:
  friend class Run;
  const Cipher& cipher_;
  const ScoringModel& model_;
  const SearchSettings& settings_;
  Layout layout_;
  std::vector<int> start_;  // by code, 0 to 281: the symbol every run starts on
  std::vector<std::uint64_t> placement_places_;  // by placement
  std::vector<Placement> placements_;
  bool crib_placed_ = true;
  std::vector<int> crib_;  // the crib, or nothing when it fits nowhere
  std::vector<std::uint8_t> by_frequency_;
};

// One run: a reading and its cost, changed a move at a time.
class ExactHomophones::Run {
 public:
  Run(const ExactHomophones& shape, const Layout& layout, const std::vector<int>& start);

  std::int64_t Cost() const { return static_cast<std::int64_t>(cost_); }
  // By cipher symbol of the text: the symbol (0 to 93) it is read as.
  std::vector<int> Reading() const;
  std::vector<bool> Pinned() const;
  // Takes the reading of another run.
  void SetReading(const std::vector<int>& reading);
  void UseCoarse(bool) {}

  // Moves each held code onto its symbol and pins it there for good: the
  // crib, placed and moved later, keeps off it.
  void Hold(const std::vector<std::pair<std::uint32_t, int>>& fixed);
  // Pins the codes marked as they are.
  void Pin(const std::vector<bool>& pinned);
  // Places the crib on placement `number` (of Placements()) and pins it.
  void PlaceCrib(std::size_t number);

  // Simulated annealing: `moves` moves, the temperature falling in a
  // straight line from `temperature` (cost units) to nothing, or with
  // `steady`, held there. Returns the moves made: fewer when `deadline` came
  // first or `stop` was set. Every kMovesPerCheck moves add
  // `progress_per_check` to `moves_done`.
  std::uint64_t Anneal(std::uint64_t moves, std::uint32_t temperature, Generator& generator,
                       std::optional<std::chrono::steady_clock::time_point> deadline,
                       const std::atomic<bool>& stop, std::atomic<std::uint64_t>* moves_done,
                       std::uint64_t progress_per_check, bool steady = false);
  // Takes every single move that lowers the cost, in a fixed order, until
  // none does. With `only`, just the codes it marks move, and only into the
  // places of others it marks.
  void Polish(const std::vector<bool>* only = nullptr);

 private:
  void PlaceCribOn(const Placement& codes);
  void Index();
  void Swap(std::uint16_t a, std::uint16_t b);
  void WriteCode(std::uint16_t code);
  // The cost of the place that ends window `window`, as it reads now.
  std::uint32_t PlaceCost(std::uint32_t window) const;
  void Rewrite();
  std::int64_t SwapAndScore(std::uint16_t a, std::uint16_t b);
  void KeepScores();


  const ExactHomophones& shape_;
  const Layout& layout_;
  Metropolis metropolis_{kTemperatureSteps};
  std::vector<int> symbol_of_code_;
  std::array<int, kCodeCount> slot_of_code_{};
  std::array<std::array<std::uint16_t, kCodeColumns>, kSymbolRows> codes_of_symbol_{};
  std::array<bool, kCodeCount> pinned_{};
  std::array<bool, kCodeCount> fixed_{};  // pinned whatever the crib does
  std::vector<std::uint8_t> symbols_;     // by window, its symbols
  std::vector<std::uint16_t> window_cost_;  // by window: its place's cost as it reads
  std::vector<std::uint16_t> new_cost_;     // by touched window: its cost after a move
  std::uint64_t cost_ = 0;
  std::vector<std::uint32_t> stamp_;
  std::uint32_t stamp_id_ = 0;
  std::vector<std::uint32_t> touched_;
};

}  // namespace homofon::attack
