// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "attack/input/symbol_text.h"

namespace homofon::attack {

// How much of a cipher of free homophones the search gets: the text's first
// kSampleSymbols symbols, then for each symbol that the start does not hold,
// up to kSymbolPlacesKept places with kSymbolContext symbols either side, as
// long as those pieces stay within kPieceSymbols symbols in all.
inline constexpr std::size_t kSampleSymbols = std::size_t{1} << 20;
inline constexpr std::size_t kSymbolPlacesKept = 4;
inline constexpr std::size_t kSymbolContext = 12;
inline constexpr std::size_t kPieceSymbols = std::size_t{1} << 20;

// What a cipher may hold: distinct symbols far beyond any cipher written by
// hand, yet a table that fits in memory, and tokens no longer than a word or
// number could sanely be.
inline constexpr std::size_t kMostSymbols = std::size_t{1} << 20;
inline constexpr std::size_t kMostSymbolBytes = std::size_t{64} << 20;
inline constexpr std::size_t kLongestSymbol = 256;

enum class SymbolFault {
  kNone,
  kInvalidUtf8,     // input `input`, line `line`, byte `byte_offset` of the input
  kTooManySymbols,  // input `input`, line `line` holds the symbol past kMostSymbols (or their
                    // bytes)
  kSymbolTooLong,   // input `input`, line `line`: a token of more than kLongestSymbol bytes
                    // begins at byte `byte_offset`
  kNoSymbol,        // not one symbol in any input
};

struct SymbolReading {
  SymbolText text;
  SymbolFault fault = SymbolFault::kNone;
  std::size_t input = 0;
  std::uint64_t line = 0;
  std::uint64_t byte_offset = 0;
};

class ReaderStream;
class SymbolIndex;

// Reads the inputs of an attack on a cipher of free homophones one after
// another, each in pieces of any size (UTF-8, a leading byte-order mark
// skipped; lines end as the decoder ends them), into symbols of `form`: with
// kChars each character other than white space is one, with kWords each run
// of characters between white space and line ends. White space and line ends
// are layout: the symbols of all inputs read as one text. Memory stays
// bounded whatever the text's size; the first fault stops the reading.
class SymbolTextReader {
 public:
  explicit SymbolTextReader(SymbolForm form) : SymbolTextReader(form, kSampleSymbols) {}
  // A start of at most `start_symbols` symbols: tests look at the pieces
  // after it with a small one.
  SymbolTextReader(SymbolForm form, std::size_t start_symbols);
  ~SymbolTextReader();
  SymbolTextReader(const SymbolTextReader&) = delete;
  SymbolTextReader& operator=(const SymbolTextReader&) = delete;

  // The next input begins.
  void BeginInput();
  // The next piece of the current input; false once a fault is found.
  bool Feed(std::string_view piece);
  // The current input has ended; false once a fault is found.
  bool EndInput();
  // After the last input: the symbols, their counts and the stretches, or
  // the fault (kNoSymbol when no input held a symbol).
  SymbolReading Finish();

 private:
  friend class ReaderStream;
  void Symbol(std::string_view bytes, std::uint64_t line);
  void Stop(SymbolFault fault, std::uint64_t line, std::uint64_t byte_offset);
  bool Settle(bool stream_sound);
  void EndPiece();

  SymbolForm form_;
  SymbolReading reading_;
  std::unique_ptr<ReaderStream> stream_;
  std::unique_ptr<SymbolIndex> index_;
  std::vector<bool> in_start_;             // by symbol: the start holds it
  std::vector<std::uint8_t> places_kept_;  // by symbol: places kept after the start
  std::size_t start_symbols_;
  std::size_t inputs_begun_ = 0;
  std::size_t piece_symbols_ = 0;      // symbols in the pieces so far
  std::vector<std::uint32_t> before_;  // the last symbols read, at most kSymbolContext
  std::vector<std::uint32_t> piece_;   // a piece round a kept place, being read
  std::size_t after_left_ = 0;         // symbols still to go into it
};

// The whole of each input at once, as SymbolTextReader reads them.
SymbolReading ReadSymbolText(SymbolForm form, const std::vector<std::string_view>& inputs);

}  // namespace homofon::attack
