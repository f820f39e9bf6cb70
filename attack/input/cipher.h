// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace homofon::attack {

// Where a form keeps its lines (Homofon text, whose line ends are text too),
// this stands between the lines of the sample.
inline constexpr std::uint32_t kLineBreak = UINT32_MAX;

// A message enciphered with a key that is not known, as the attack keeps it,
// whatever form it is written in: every distinct symbol (Homofon's codes of
// three characters, a cipher's characters or tokens) with how often the
// whole text holds it, and a sample of the text in symbol numbers, whose
// size does not grow with the text's.
struct Cipher {
  std::vector<std::string> symbols;   // distinct (UTF-8), numbered in order of first appearance
  std::vector<std::uint64_t> counts;  // by symbol: how often the whole text holds it
  std::uint64_t total = 0;            // symbols in the whole text
  // The sample: the first stretch is the text's start, the others pieces
  // round the first few places of each symbol that the start does not hold,
  // so that the search can read it too. Where the form keeps lines, each of
  // their lines ends in kLineBreak; otherwise the layout is gone.
  std::vector<std::vector<std::uint32_t>> stretches;

  // Symbols in the sample, line breaks aside.
  std::size_t Sampled() const;
};

enum class ReadFault {
  kNone,
  kInvalidUtf8,     // input `input`, line `line`, byte `byte_offset` of the input
  kMixedLengths,    // Homofon text: line `line` holds `count` characters, not groups of three
  kTooManySymbols,  // line `line` holds the symbol past what the form's keys can have
  kSymbolTooLong,   // a token of more than kLongestSymbol bytes begins at `byte_offset`
  kNoSymbol,        // not one symbol in any input
};

struct CipherReading {
  Cipher cipher;
  ReadFault fault = ReadFault::kNone;
  std::size_t input = 0;
  std::uint64_t line = 0;
  std::uint64_t byte_offset = 0;
  std::uint64_t count = 0;  // characters of the line, for kMixedLengths
};

// Reads the inputs of an attack one after another, each in pieces of any size
// as they come from a file or a pipe (UTF-8, a leading byte-order mark
// skipped; lines end as the decoder ends them), in memory bounded whatever
// the text. The first fault stops the reading.
class CipherReader {
 public:
  virtual ~CipherReader() = default;
  // The next input begins.
  virtual void BeginInput() = 0;
  // The next piece of the current input; false once a fault is found.
  virtual bool Feed(std::string_view piece) = 0;
  // The current input has ended; false once a fault is found.
  virtual bool EndInput() = 0;
  // After the last input: the cipher, or the fault (kNoSymbol when no input
  // held a symbol).
  virtual CipherReading Finish() = 0;
};

// The whole of each input at once, as `reader` reads them.
CipherReading ReadWhole(CipherReader& reader, const std::vector<std::string_view>& inputs);

}  // namespace homofon::attack
