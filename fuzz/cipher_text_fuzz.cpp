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

#include "attack/cipher_text.h"
#include "core/key/code_tables.h"
#include "fuzz/pieces.h"

namespace {

using homofon::attack::CipherFault;
using homofon::attack::CipherReading;
using homofon::attack::CipherText;
using homofon::attack::CipherTextReader;
using homofon::fuzz::Pieces;

CipherReading Read(std::size_t start_groups, std::size_t start_lines,
                   const std::vector<std::string_view>& inputs, const Pieces* pieces) {
  CipherTextReader reader(start_groups, start_lines);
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
  return a.fault != CipherFault::kNone ||
         (a.text.codes == b.text.codes && a.text.counts == b.text.counts &&
          a.text.inputs == b.text.inputs && a.text.total_groups == b.text.total_groups);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  // A small start now and then, so that the pieces kept past it are read too.
  const bool small = provider.ConsumeBool();
  const std::size_t start_groups =
      small ? provider.ConsumeIntegralInRange<std::size_t>(0, 64) : homofon::attack::kSampleGroups;
  const std::size_t start_lines =
      small ? provider.ConsumeIntegralInRange<std::size_t>(0, 8) : homofon::attack::kSampleLines;
  const Pieces pieces(provider);
  const homofon::fuzz::InputCuts cuts(provider, 3);
  const std::string text = provider.ConsumeRemainingBytesAsString();
  const std::vector<std::string_view> inputs = cuts.Cut(text);

  const CipherReading whole = Read(start_groups, start_lines, inputs, nullptr);
  if (!SameReading(whole, Read(start_groups, start_lines, inputs, &pieces))) std::abort();
  if (whole.fault != CipherFault::kNone) return 0;

  const CipherText& read = whole.text;
  if (read.codes.empty() || read.codes.size() > static_cast<std::size_t>(homofon::kCodeCount) ||
      read.counts.size() != read.codes.size()) {
    std::abort();
  }
  for (const homofon::Text& code : read.codes) {
    if (code.size() != 3) std::abort();
  }
  if (std::accumulate(read.counts.begin(), read.counts.end(), std::uint64_t{0}) !=
      read.total_groups) {
    std::abort();
  }
  for (const auto& input : read.inputs) {
    for (const CipherText::Line& line : input) {
      for (const std::uint16_t code : line) {
        if (code >= read.codes.size()) std::abort();
      }
    }
  }
  if (read.Groups() > read.total_groups) std::abort();
  return 0;
}
