// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/cipher/draw.h"
#include "core/cipher/encoder.h"
#include "core/key/code_tables.h"
#include "core/text/text_stream.h"

namespace homofon {

// The Encoder on a stream of UTF-8 bytes: the same output, byte for byte, as
// encoding the whole text as one MemoryLineList and writing its lines with LF,
// and the same draws in the same order. It never needs a whole line. It counts
// the characters it leaves out, each character on its own.
class StreamEncoder final : public TextStream {
 public:
  // The tables are read once, here; `draw` must outlive the stream.
  StreamEncoder(const Alphabet& alphabet, const CodeTable& code_table, Draw& draw, ByteSink& sink,
                const StreamOptions& options = {});

  struct LeftOutCharacter {
    char32_t character = 0;
    std::uint64_t count = 0;

    friend bool operator==(const LeftOutCharacter&, const LeftOutCharacter&) = default;
  };

  // How many distinct characters beyond the basic plane are counted each on
  // its own; those that come after are counted together, so that a text of
  // a million different emoji costs no more memory than one of a few.
  static constexpr std::size_t kCountedApartBeyondBasicPlane = 4096;

  // Characters that equal no alphabet entry, and where the first stood.
  Tally LeftOut() const;
  // The `how_many` characters left out most often, the most frequent first
  // (equal counts in code point order), among those counted each on its own.
  std::vector<LeftOutCharacter> MostLeftOut(std::size_t how_many) const;
  // Characters left out that were counted together, not each on its own:
  // those beyond the basic plane that came after the first
  // kCountedApartBeyondBasicPlane distinct ones.
  std::uint64_t LeftOutTogether() const { return left_out_together_; }

 private:
  // Characters below this, one or two bytes of UTF-8, are the ones the fast
  // loop reads, and the ones counted from the start.
  static constexpr char32_t kFastRange = 0x800;

  std::size_t FastRun(const unsigned char* bytes, std::size_t begin, std::size_t end) override;
  void Character(char32_t c) override;
  // After a block of the fast loop over bytes[from..to) that left out at
  // least one character: notes the first, and fails when strict.
  void NoteFirstLeftOut(const unsigned char* bytes, std::size_t from, std::size_t to);
  std::vector<LeftOutCharacter> AllLeftOut() const;

  Encoder encoder_;
  // Characters by code point: below kFastRange every one the fast run read,
  // above it those left out; LeftOut counts the ones that match no row. It
  // grows to the whole basic plane only when a character above kFastRange is
  // left out: half a megabyte touched at every start would cost a short text
  // more than its encoding. Characters beyond the basic plane that were left
  // out stand in the map, up to its bound, and in left_out_together_ after.
  std::vector<std::uint64_t> counts_ = std::vector<std::uint64_t>(kFastRange);
  std::unordered_map<char32_t, std::uint64_t> other_left_out_;
  std::uint64_t left_out_together_ = 0;
  std::optional<TextPosition> first_left_out_;
};

}  // namespace homofon
