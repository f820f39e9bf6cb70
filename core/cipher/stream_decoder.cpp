// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/stream_decoder.h"

namespace homofon {

StreamDecoder::StreamDecoder(const Alphabet& alphabet, const CodeTable& code_table, ByteSink& sink,
                             const StreamOptions& options)
    : TextStream(sink, options), decoder_(alphabet, code_table) {}

void StreamDecoder::Unmatched(const TextPosition& where) {
  unmatched_groups_.Add(where);
  if (strict_) Fail(StreamFault::kUnmatchedGroup, where);
}

namespace {

// The fast loop's output for a stream: the line output, and the groups that
// equal no code told to the stream with their place.
template <class OnUnmatched>
class StreamOutput {
 public:
  StreamOutput(LineOutput& output, OnUnmatched on_unmatched)
      : output_(output), on_unmatched_(on_unmatched) {}

  char* Reserve(std::size_t count) { return output_.Reserve(count); }
  void Advance(std::size_t count) { output_.Advance(count); }
  bool Unmatched(std::size_t at) { return on_unmatched_(at); }

 private:
  LineOutput& output_;
  OnUnmatched on_unmatched_;
};

}  // namespace

std::size_t StreamDecoder::FastRun(const unsigned char* bytes, std::size_t begin, std::size_t end) {
  std::size_t i = begin;
  auto here = [&](std::size_t at) {
    return TextPosition{Line(), line_characters_ + 1 + (at - i), PieceOffset() + at};
  };
  // A group begun before: its characters one at a time.
  while (pending_count_ > 0 && i < end && Decoder::AsciiInput::Plain(bytes[i]) && !Failed()) {
    AddToGroup(bytes[i], here(i));
    ++line_characters_;
    ++i;
  }
  // Whole groups of three plain bytes, each byte a character.
  if (pending_count_ == 0 && !Failed()) {
    StreamOutput output(output_, [&](std::size_t at) {
      Unmatched(here(at));
      return !Failed();
    });
    const std::size_t stop = decoder_.FastGroups<char>(Decoder::AsciiInput{bytes}, i, end, output);
    line_characters_ += stop - i;
    i = stop;
  }
  // What is left before a byte that is not plain ASCII starts a group.
  while (i < end && Decoder::AsciiInput::Plain(bytes[i]) && !Failed()) {
    AddToGroup(bytes[i], here(i));
    ++line_characters_;
    ++i;
  }
  return i;
}

void StreamDecoder::Character(char32_t c) { AddToGroup(c, Here()); }

void StreamDecoder::AddToGroup(char32_t c, const TextPosition& where) {
  if (pending_count_ == 0) pending_start_ = where;
  pending_[pending_count_++] = c;
  if (pending_count_ < pending_.size()) return;
  pending_count_ = 0;
  const std::size_t entry = decoder_.EntryOf(pending_[0], pending_[1], pending_[2]);
  if (entry == 0) {
    Unmatched(pending_start_);
    return;
  }
  output_.Advance(decoder_.WriteSymbols(entry, output_.Reserve(decoder_.LongestOutput<char>())));
}

void StreamDecoder::BeforeLineEnd() {
  if (pending_count_ == 0) return;
  pending_count_ = 0;
  incomplete_groups_.Add(pending_start_);
  if (strict_) Fail(StreamFault::kIncompleteGroup, pending_start_);
}

}  // namespace homofon
