// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "core/cipher/decoder.h"
#include "core/key/code_tables.h"
#include "core/text/text_stream.h"

namespace homofon {

// The Decoder on a stream of UTF-8 bytes: the same output, byte for byte, as
// decoding the whole text as one MemoryLineList and writing its lines with LF.
// Each line is read on its own in groups of three characters; the stream holds
// only the one or two characters of a group not yet complete. It counts the
// groups that equal no code and the lines that end in an incomplete group.
class StreamDecoder final : public TextStream {
 public:
  // The tables are read once, here.
  StreamDecoder(const Alphabet& alphabet, const CodeTable& code_table, ByteSink& sink,
                const StreamOptions& options = {});

  // Groups of three characters that equal no code; a group's position is
  // that of its first character.
  const Tally& UnmatchedGroups() const { return unmatched_groups_; }
  // Lines that ended in a group of one or two characters, which yields
  // nothing; the position is that of the group's first character.
  const Tally& IncompleteGroups() const { return incomplete_groups_; }

 private:
  std::size_t FastRun(const unsigned char* bytes, std::size_t begin, std::size_t end) override;
  void Character(char32_t c) override;
  void BeforeLineEnd() override;

  void AddToGroup(char32_t c, const TextPosition& where);
  void Unmatched(const TextPosition& where);

  const Decoder decoder_;
  std::array<char32_t, 3> pending_{};
  std::size_t pending_count_ = 0;
  TextPosition pending_start_;
  Tally unmatched_groups_;
  Tally incomplete_groups_;
};

}  // namespace homofon
