// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the inputs of an attack on Homofon text. Read whole and
// read in pieces, they must give the same reading, or the same fault at the
// same place; a reading keeps to what it promises: at most 282 codes of
// three characters, counted over the whole text, a sample of code numbers
// among them.
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "attack/input/homofon_text_reader.h"
#include "core/key/code_tables.h"
#include "core/text/text.h"
#include "fuzz/pieces.h"

namespace {

using homofon::attack::Cipher;
using homofon::attack::CipherReading;
using homofon::attack::HomofonTextReader;
using homofon::attack::ReadFault;
using homofon::fuzz::Pieces;

CipherReading Read(std::size_t start_groups, std::size_t start_lines,
                   const std::vector<std::string_view>& inputs, const Pieces* pieces) {
  HomofonTextReader reader(start_groups, start_lines);
  for (const std::string_view input : inputs) {
    reader.BeginInput();
    bool sound = true;
    if (pieces == nullptr) {
      sound = reader.Feed(input);
    } else {
      for (const std::string_view piece : pieces->Cut(input)) {
        if (!(sound = reader.Feed(piece))) break;
      }
    }
    if (!sound || !reader.EndInput()) break;
  }
  return reader.Finish();
}

bool SameReading(const CipherReading& a, const CipherReading& b) {
  if (a.fault != b.fault || a.input != b.input || a.line != b.line ||
      a.byte_offset != b.byte_offset || a.count != b.count) {
    return false;
  }
  return a.fault != ReadFault::kNone ||
         (a.cipher.symbols == b.cipher.symbols && a.cipher.counts == b.cipher.counts &&
          a.cipher.stretches == b.cipher.stretches && a.cipher.total == b.cipher.total);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  // A small start now and then, so that the pieces kept past it are read too.
  const bool small = provider.ConsumeBool();
  const std::size_t start_groups =
      small ? provider.ConsumeIntegralInRange<std::size_t>(0, 64) : homofon::attack::kSampleSymbols;
  const std::size_t start_lines =
      small ? provider.ConsumeIntegralInRange<std::size_t>(0, 8) : homofon::attack::kSampleLines;
  const Pieces pieces(provider);
  const homofon::fuzz::InputCuts cuts(provider, 3);
  const std::string text = provider.ConsumeRemainingBytesAsString();
  const std::vector<std::string_view> inputs = cuts.Cut(text);

  const CipherReading whole = Read(start_groups, start_lines, inputs, nullptr);
  if (!SameReading(whole, Read(start_groups, start_lines, inputs, &pieces))) std::abort();
  if (whole.fault != ReadFault::kNone) return 0;

  const Cipher& read = whole.cipher;
  if (read.symbols.empty() || read.symbols.size() > static_cast<std::size_t>(homofon::kCodeCount) ||
      read.counts.size() != read.symbols.size()) {
    std::abort();
  }
  for (const std::string& code : read.symbols) {
    const auto characters = homofon::DecodeUtf8(code);
    if (!characters || characters->size() != 3) std::abort();
  }
  if (std::accumulate(read.counts.begin(), read.counts.end(), std::uint64_t{0}) != read.total) {
    std::abort();
  }
  for (const auto& stretch : read.stretches) {
    for (const std::uint32_t code : stretch) {
      if (code != homofon::attack::kLineBreak && code >= read.symbols.size()) std::abort();
    }
    // Homofon text keeps its lines: every stretch ends one.
    if (!stretch.empty() && stretch.back() != homofon::attack::kLineBreak) std::abort();
  }
  if (read.Sampled() > read.total) std::abort();
  return 0;
}
