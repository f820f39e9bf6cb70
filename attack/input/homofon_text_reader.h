// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "attack/input/cipher.h"
#include "attack/input/kept_sample.h"
#include "attack/input/streamed_reader.h"

namespace homofon::attack {

class GroupStream;

// Reads Homofon text: groups of three characters, cut at the lines' ends as
// the decoder cuts them, each distinct group a symbol (a code), the line
// ends kept as text. A key has 282 codes, all of three characters, so a line
// whose length is not a multiple of three, or more than 282 distinct groups,
// is not a text of this cipher: the first such fault stops the reading.
class HomofonTextReader final : public StreamedReader {
 public:
  HomofonTextReader() : HomofonTextReader(kSampleSymbols, kSampleLines) {}
  // A start of at most `start_groups` groups in `start_lines` lines: tests
  // look at the rest of the sample with a small one.
  HomofonTextReader(std::size_t start_groups, std::size_t start_lines);
  ~HomofonTextReader() override;
  HomofonTextReader(const HomofonTextReader&) = delete;
  HomofonTextReader& operator=(const HomofonTextReader&) = delete;

  void BeginInput() override;
  CipherReading Finish() override;

 private:
  friend class GroupStream;
  void Group(const std::array<char32_t, 3>& group, std::uint64_t line);
  void LineEnd();
  void HaltStream() override;

  std::unordered_map<std::uint64_t, std::uint32_t> numbers_;
};

}  // namespace homofon::attack
