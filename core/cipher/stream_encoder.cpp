// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/stream_encoder.h"

#include <algorithm>

namespace homofon {

StreamEncoder::StreamEncoder(const Alphabet& alphabet, const CodeTable& code_table, Draw& draw,
                             ByteSink& sink, const StreamOptions& options)
    : TextStream(sink, options), encoder_(alphabet, code_table, draw) {}

namespace {

// The fast loop's output for a stream: the line output, and after every block
// the stream's own bookkeeping.
template <class OnBlock>
class StreamOutput {
 public:
  StreamOutput(LineOutput& output, OnBlock after_block)
      : output_(output), after_block_(after_block) {}

  char* Reserve(std::size_t count) { return output_.Reserve(count); }
  void Advance(std::size_t count) { output_.Advance(count); }
  bool AfterBlock(const Encoder::Block& block) { return after_block_(block); }

 private:
  LineOutput& output_;
  OnBlock after_block_;
};

}  // namespace

std::size_t StreamEncoder::FastRun(const unsigned char* bytes, std::size_t begin, std::size_t end) {
  // The block is looked at before line_characters_ takes it in, since NoteFirstLeftOut counts
  // columns from the characters before the block. Once a first place is known, only a strict
  // stream looks again.
  StreamOutput output(output_, [this, bytes](const Encoder::Block& block) {
    // Every character the block took drew once, unless it was left out.
    if (block.draws < block.characters && (!first_left_out_ || strict_)) {
      NoteFirstLeftOut(bytes, block.begin, block.end);
    }
    line_characters_ += block.characters;
    return !Failed();
  });
  // The pointer to the counts is taken afresh for each run, because Character may move them when
  // it grows the vector; the callback never resizes it.
  return encoder_.FastRun<char>(Encoder::ShortUtf8Input{bytes}, begin, end, output, counts_.data());
}

void StreamEncoder::NoteFirstLeftOut(const unsigned char* bytes, std::size_t from, std::size_t to) {
  std::uint64_t column = line_characters_ + 1;
  const Encoder::ShortUtf8Input input{bytes};
  char32_t c;
  std::size_t length;
  // The column moves by one per character, the offset by its bytes: after a matched two-byte
  // character at offset 10, the next stands at offset 12, one column on.
  for (std::size_t at = from; at < to && input.Read(at, to, c, length); at += length, ++column) {
    if (encoder_.Matches(c)) continue;
    const TextPosition where{Line(), column, PieceOffset() + at};
    if (!first_left_out_) first_left_out_ = where;
    if (strict_) Fail(StreamFault::kLeftOut, where);
    return;
  }
}

void StreamEncoder::Character(char32_t c) {
  if (!encoder_.Matches(c)) {
    if (c < EncodeIndex::kBasicPlane) {
      // U+20AC, for one, lies past the first 0x800 entries and grows the vector to 0x10000;
      // earlier counts stay and new ones start at zero.
      if (c >= counts_.size()) counts_.resize(EncodeIndex::kBasicPlane);
      ++counts_[c];
    } else if (const auto counted = other_left_out_.find(c); counted != other_left_out_.end()) {
      // A character already in the map keeps its own count even when the map is full; only a new
      // one then joins the common count.
      ++counted->second;
    } else if (other_left_out_.size() < kCountedApartBeyondBasicPlane) {
      other_left_out_.emplace(c, 1);
    } else {
      ++left_out_together_;
    }
    if (!first_left_out_) first_left_out_ = Here();
    if (strict_) Fail(StreamFault::kLeftOut, Here());
    return;
  }
  char* const out = output_.Reserve(encoder_.LongestOutput<char>());
  output_.Advance(encoder_.EncodeCharacter(c, out));
}

Tally StreamEncoder::LeftOut() const {
  Tally tally;
  tally.first = first_left_out_;
  tally.count = left_out_together_;
  for (const LeftOutCharacter& left : AllLeftOut()) tally.count += left.count;
  return tally;
}

std::vector<StreamEncoder::LeftOutCharacter> StreamEncoder::AllLeftOut() const {
  std::vector<LeftOutCharacter> all;
  for (char32_t c = 0; c < counts_.size(); ++c) {
    // The fast run counts matched characters here too, so they are filtered out.
    if (counts_[c] > 0 && !encoder_.Matches(c)) all.push_back({c, counts_[c]});
  }
  for (const auto& [character, count] : other_left_out_) all.push_back({character, count});
  return all;
}

std::vector<StreamEncoder::LeftOutCharacter> StreamEncoder::MostLeftOut(
    std::size_t how_many) const {
  std::vector<LeftOutCharacter> all = AllLeftOut();
  const auto more_often = [](const LeftOutCharacter& a, const LeftOutCharacter& b) {
    // Each character occurs once in the list, so the tie-break settles every comparison and the
    // map's iteration order cannot show in the result.
    return a.count != b.count ? a.count > b.count : a.character < b.character;
  };
  // The sort's middle must lie within the list: asked for 10 when 3 were left out, it keeps 3.
  const std::size_t kept = std::min(how_many, all.size());
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept), all.end(),
                    more_often);
  all.resize(kept);
  return all;
}

}  // namespace homofon
