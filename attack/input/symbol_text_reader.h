// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "attack/input/cipher.h"
#include "attack/input/kept_sample.h"
#include "attack/input/streamed_reader.h"
#include "attack/input/symbol_form.h"

namespace homofon::attack {

// What a cipher may hold: distinct symbols far beyond any cipher written by
// hand, yet a table that fits in memory, and tokens no longer than a word or
// number could sanely be.
inline constexpr std::size_t kMostSymbols = std::size_t{1} << 20;
inline constexpr std::size_t kMostSymbolBytes = std::size_t{64} << 20;
inline constexpr std::size_t kLongestSymbol = 256;

class ReaderStream;
class SymbolIndex;

// Reads a cipher of free homophones written as `form` says: with kChars
// each character other than white space is a symbol, with kWords each run of
// characters between white space and line ends. White space and line ends
// are layout: the symbols of all inputs read as one text.
class SymbolTextReader final : public StreamedReader {
 public:
  explicit SymbolTextReader(SymbolForm form) : SymbolTextReader(form, kSampleSymbols) {}
  // A start of at most `start_symbols` symbols: tests look at the pieces
  // after it with a small one.
  SymbolTextReader(SymbolForm form, std::size_t start_symbols);
  ~SymbolTextReader() override;
  SymbolTextReader(const SymbolTextReader&) = delete;
  SymbolTextReader& operator=(const SymbolTextReader&) = delete;

  void BeginInput() override;
  CipherReading Finish() override;

 private:
  friend class ReaderStream;
  void Symbol(std::string_view bytes, std::uint64_t line);
  // A token too long, or bytes that are not UTF-8.
  void StreamFault(const TextStream& stream) override;
  void HaltStream() override;

  SymbolForm form_;
  std::unique_ptr<SymbolIndex> index_;
};

}  // namespace homofon::attack
