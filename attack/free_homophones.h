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
#include "attack/model/letter_model.h"
#include "attack/search.h"

namespace homofon::attack {

// The search reads the start of a longer text: 5,000 symbols, or eight
// places for each distinct symbol of the text when it has more than 625, up
// to 32,768. The key of a cipher written by hand shows in a few hundred
// places, and a move costs time in proportion to its symbol's places, not to
// the text's length. Symbols that only the rest holds are placed on the
// pieces kept round them at the end.
std::size_t FreeSearchedSymbols(const Cipher& cipher);

// The shape of a cipher of free homophones: each symbol stands for one
// letter, and a letter may have any number of symbols, none included, as in
// the ciphers written by hand that people bring to a solver. A move gives one
// symbol another letter; each letter pays besides for the choice among its
// symbols. The text is scored by windows of five symbols within a stretch.
class FreeHomophones {
 public:
  using Model = LetterModel;
  // Costs inside the search are in 1/256 of the model's units, so that the
  // price of homophones, a fraction of a unit a place, adds up exactly;
  // temperatures are in the same units.
  static constexpr std::int64_t kDeltaUnitsPerCost = 256;
  static constexpr std::int64_t kTemperatureSteps = 1;
  static constexpr int kPolishPasses = 16;

  struct WindowHash {
    std::size_t operator()(const std::array<std::uint32_t, kLetterOrder>& w) const;
  };
  struct Layout {
    std::vector<std::array<std::uint32_t, kLetterOrder>> windows;
    std::vector<std::uint32_t> weight;
    // By symbol: the windows that hold it, each once, in one array: symbol s
    // from first_window[s] to first_window[s + 1].
    std::vector<std::uint32_t> first_window;
    std::vector<std::uint32_t> window_list;
    std::vector<std::uint64_t> count;  // by symbol: its places laid out
    std::size_t laid = 0;              // places laid out
    // How often a window stands in the text on average, rounded: 1 for
    // prose, k for a text given k times over. A move's change of cost grows
    // with it, and the temperatures with it, so that a text given twice
    // reads as once.
    std::uint32_t repeats = 1;
  };
  // The windows of the first `at_most` symbols of the first stretch, and with
  // `only`, of every stretch but just the windows holding a symbol it marks,
  // up to `places` of them.
  static Layout MakeLayout(const Cipher& cipher, std::size_t at_most, const std::vector<bool>* only,
                           std::size_t places);

  // A place the crib may stand: the symbols under it, in order.
  using Placement = std::vector<std::uint32_t>;

  FreeHomophones(const Cipher& cipher, const LetterModel& model, const SearchSettings& settings);

  // The runs and moves of `level` for this text: one table for the shape.
  SearchEffort EffortFor(EffortLevel level) const;
  const Layout& Searched() const { return layout_; }
  const std::vector<Placement>& Placements() const { return placements_; }
  // The place of the text (from 0) where placement `number` first stands;
  // kUnknownPlace in a piece whose place was not kept.
  std::uint64_t PlaceOf(std::size_t number) const { return placement_places_[number]; }
  bool CribPlaced() const { return crib_placed_; }
  // Whether the model has a table of four letters to start runs on, whose
  // wide valleys lead a run from a random start towards the right one more
  // often than the five letters' narrow ones do.
  bool HasCoarse() const;
  std::uint64_t MovesFor(std::uint64_t planned) const { return planned; }
  // Whether no reading could be told from another: past one symbol in two
  // and a half places a symbol seen once or twice may be any letter that
  // fits its neighbours (bench/verdict_set), and a text of fewer places
  // than kFewestWindows windows holds too few of them.
  bool Hopeless() const;
  // Symbols by falling count, each given the letter that is furthest below
  // its share of the language's so far; those of the settings' start and the
  // held ones on theirs.
  std::vector<int> Unsearched() const;
  // The letters a symbol that is not held may be read as: the first this
  // many (all but the space, when only held symbols are read as it).
  std::uint32_t OpenLetters() const { return open_letters_; }

  class Run;
  // Run `number` from a random start, the held symbols on their letters.
  Run Start(unsigned number, Generator& generator) const;
  // A reading of a replica exchange's, from a random start.
  Run Replica(Generator& generator) const;

  // `reading` (by cipher symbol) with the symbols that only the rest of the
  // text holds given their letters on the pieces kept round them, the others
  // staying where they are; `pinned` by cipher symbol.
  std::vector<int> PlaceTheRest(const std::vector<int>& reading,
                                const std::vector<bool>& pinned) const;

 private:
  friend class Run;
  // The price of a letter's homophones, in fine units: a letter standing in
  // n places with h symbols pays n log2 h bits.
  class HomophonePrice {
   public:
    explicit HomophonePrice(std::size_t symbols);
    std::int64_t operator()(std::uint64_t places, std::uint32_t homophones) const {
      return static_cast<std::int64_t>(places) * log_[homophones];
    }

   private:
    std::vector<std::int64_t> log_;
  };
  std::vector<int> RandomStart(Generator& generator) const;
  // The letters a move offers a symbol, each in as many of kProposalSteps
  // entries as the language uses it (one at the least): a symbol of a key
  // made by hand stands for a letter about as often as the language uses
  // it, and a move drawn alike among the letters wastes most of its tries
  // on rare ones.
  static constexpr std::uint32_t kProposalSteps = 4096;
  std::vector<std::uint8_t> MakeProposals() const;

  const Cipher& cipher_;
  const LetterModel& model_;
  Layout layout_;
  HomophonePrice price_;
  std::vector<int> held_;        // by symbol: its letter, or -1
  std::vector<bool> held_mark_;  // by symbol: held
  std::vector<Placement> placements_;
  std::vector<std::uint64_t> placement_places_;  // by placement
  bool crib_placed_ = true;
  std::vector<int> crib_;  // the crib, or nothing when it fits nowhere
  std::uint32_t open_letters_;
  std::vector<int> start_;               // by symbol: the letter every run starts it on, or -1
  std::vector<std::uint8_t> proposals_;  // see MakeProposals
};

// One run: a reading and its cost, changed a move at a time.
class FreeHomophones::Run {
 public:
  Run(const FreeHomophones& shape, const Layout& layout, const std::vector<int>& letters,
      std::vector<bool> pinned);

  std::int64_t Cost() const { return cost_; }
  std::vector<int> Reading() const { return {letter_.begin(), letter_.end()}; }
  std::vector<bool> Pinned() const { return pinned_; }
  // Takes the reading of another run.
  void SetReading(const std::vector<int>& letters);
  // Scores with the coarse table (the last four letters of each window), or
  // with the whole one.
  void UseCoarse(bool coarse);

  // Holds the crib on placement `number` (of Placements()), freeing the
  // symbols of the crib's last place but those held from the start.
  void PlaceCrib(std::size_t number);

  // Simulated annealing: `moves` moves, the temperature falling in a
  // straight line from `temperature` (cost units) to nothing, or with
  // `steady`, held there. A move draws a symbol alike and a letter from the
  // proposals; one that draws the symbol's own letter is made as nothing.
  // Returns the moves made: fewer when `deadline` came or `stop` was set.
  std::uint64_t Anneal(std::uint64_t moves, std::uint32_t temperature, Generator& generator,
                       std::optional<std::chrono::steady_clock::time_point> deadline,
                       const std::atomic<bool>& stop, std::atomic<std::uint64_t>* moves_done,
                       std::uint64_t progress_per_check, bool steady = false);
  // Takes every single move that lowers the cost, in a fixed order, until
  // none does. With `only`, just the symbols it marks move.
  void Polish(const std::vector<bool>* only = nullptr);

 private:
  bool CanMove() const { return !movable_.empty() && open_letters_ > 1; }
  void PlaceCribOn(const Placement& symbols);
  std::uint32_t WindowIndex(std::uint32_t window) const;
  std::int64_t TryMove(std::uint32_t symbol, std::uint8_t letter);
  void KeepMove(std::uint32_t symbol, std::uint8_t letter, std::int64_t delta);
  void Rewrite();

  const FreeHomophones& shape_;
  const Layout& layout_;
  Metropolis metropolis_{kTemperatureSteps};
  const std::uint32_t letter_count_;
  const std::uint32_t open_letters_;  // see FreeHomophones::OpenLetters
  std::vector<std::uint8_t> letter_;  // by symbol
  std::vector<bool> pinned_;          // by symbol: held where it is
  std::vector<std::uint32_t> movable_;
  std::vector<std::uint8_t> window_cost_;
  std::vector<std::uint64_t> places_;      // by letter: places read as it
  std::vector<std::uint32_t> homophones_;  // by letter: symbols read as it
  std::vector<std::uint8_t> new_cost_;
  std::uint8_t moved_from_ = 0;
  const std::uint8_t* costs_;
  int first_letter_ = 0;
  std::int64_t cost_ = 0;
};

}  // namespace homofon::attack
