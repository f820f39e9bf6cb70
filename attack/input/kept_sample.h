// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace homofon::attack {

// How much of a text the sample keeps: its start, and for each symbol that
// the start does not hold, up to kPlacesKept places with kContextSymbols
// symbols either side, as long as those pieces stay within kPieceSymbols in
// all. The search reads the first few thousand symbols, but a crib may stand
// anywhere, so the start is kept as long as it stays a few megabytes: a
// million symbols, and where lines are kept, 65,536 lines (a line costs some
// fifty bytes beside its symbols).
inline constexpr std::size_t kSampleSymbols = std::size_t{1} << 20;
inline constexpr std::size_t kSampleLines = std::size_t{1} << 16;
inline constexpr std::size_t kPlacesKept = 4;
inline constexpr std::size_t kContextSymbols = 12;
inline constexpr std::size_t kPieceSymbols = std::size_t{1} << 20;

// Keeps the sample of a text as a reader hands it the text's symbols by
// number, one form's rules for all: where `lines` (Homofon text), the start
// is whole lines but for the last, an empty line after an empty line left
// out, each line ended by kLineBreak, and a piece stays within its line;
// otherwise lines are layout, and a piece within its input.
class KeptSample {
 public:
  // A start of at most `start_symbols` symbols (and `start_lines` lines):
  // tests look at the pieces after it with a small one.
  KeptSample(bool lines, std::size_t start_symbols = kSampleSymbols,
             std::size_t start_lines = kSampleLines);

  // The text's next symbol; `symbol` may be new, numbered next.
  void Symbol(std::uint32_t symbol);
  // The current line ends (where lines are kept).
  void LineEnd();
  // The current input ends: a piece ends with it, as the next input is
  // another message, or another part of it, not the words that follow.
  void InputEnd();
  // The stretches: the start, then the pieces.
  std::vector<std::vector<std::uint32_t>> Take();

 private:
  void EndPiece();

  bool lines_;
  std::size_t start_symbols_;
  std::size_t start_lines_;
  std::vector<std::vector<std::uint32_t>> stretches_;  // the start first
  std::vector<bool> in_start_;                         // by symbol: the start holds it
  std::vector<std::uint8_t> places_kept_;              // by symbol: places kept after it
  std::size_t sample_symbols_ = 0;                     // symbols of the start
  std::size_t sample_lines_ = 0;                       // lines of the start
  bool start_full_ = false;
  bool last_line_empty_ = false;
  std::size_t line_symbols_ = 0;       // of the start's current line
  std::size_t piece_symbols_ = 0;      // symbols in the pieces so far
  std::vector<std::uint32_t> before_;  // the last symbols read, at most kContextSymbols
  std::vector<std::uint32_t> piece_;   // a piece round a kept place, being read
  std::size_t after_left_ = 0;         // symbols still to go into it
};

}  // namespace homofon::attack
