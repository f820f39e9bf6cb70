/*
 * Decodes text in groups of three characters: each group is looked up as a code, and the UTF-8 of
 * its symbols goes to the output. FastRun takes runs of plain ASCII and Character a single
 * character; both share the pending group, so a group may begin in one and finish in the other.
 * With strict_ set, an unmatched or incomplete group is not only counted but fails the stream.
 */
#include "core/stream_decoder.h"

#include <cstring>

namespace homofon {

StreamDecoder::StreamDecoder(const Alphabet& alphabet, const CodeTable& code_table, ByteSink& sink,
                             const StreamOptions& options)
    : TextStream(sink, options), index_(alphabet, code_table) {
  // Entry 0 stands for no match, so its slot stays unused and real entries start at 1.
  symbols_.resize(index_.EntryCount() + 1);
  for (std::size_t entry = 1; entry <= index_.EntryCount(); ++entry) {
    const std::string utf8 = EncodeUtf8(index_.Symbols(entry));
    Symbols& symbols = symbols_[entry];
    symbols.size = static_cast<std::uint32_t>(utf8.size());
    if (utf8.size() <= symbols.bytes.size()) {
      std::copy(utf8.begin(), utf8.end(), symbols.bytes.begin());
    } else {
      symbols.offset = static_cast<std::uint32_t>(long_symbols_.size());
      long_symbols_ += utf8;
    }
  }
  for (int byte = 0; byte < 0x80; ++byte) plain_ascii_[byte] = byte != '\r' && byte != '\n';
}

inline void StreamDecoder::EmitGroup(std::size_t entry, const TextPosition& where) {
  if (entry == 0) {
    Unmatched(where);
    return;
  }
  const Symbols& symbols = symbols_[entry];
  if (symbols.size <= symbols.bytes.size()) {
    // Copies the whole array, a fixed size, and advances by the used bytes alone; the reservation
    // must cover the array.
    std::memcpy(output_.Reserve(symbols.bytes.size()), symbols.bytes.data(), symbols.bytes.size());
  } else {
    std::memcpy(output_.Reserve(symbols.size), long_symbols_.data() + symbols.offset, symbols.size);
  }
  output_.Advance(symbols.size);
}

void StreamDecoder::Unmatched(const TextPosition& where) {
  unmatched_groups_.Add(where);
  if (strict_) Fail(StreamFault::kUnmatchedGroup, where);
}

// Returns the index of the first byte not taken. With nothing pending, ABCDE emits ABC directly
// and leaves D and E pending for the next call.
std::size_t StreamDecoder::FastRun(const unsigned char* bytes, std::size_t begin, std::size_t end) {
  const std::uint8_t* const plain = plain_ascii_.data();
  std::size_t i = begin;
  // Columns count from 1; call it before line_characters_ and i move on.
  auto here = [&] { return TextPosition{Line(), line_characters_ + 1, PieceOffset() + i}; };
  // A group begun before: its characters one at a time.
  while (pending_count_ > 0 && i < end && plain[bytes[i]] && !Failed()) {
    AddToGroup(bytes[i], here());
    ++line_characters_;
    ++i;
  }
  // Whole groups of three plain bytes, each looked up as it stands.
  while (pending_count_ == 0 && end - i >= 3 && !Failed()) {
    const unsigned char first = bytes[i];
    const unsigned char second = bytes[i + 1];
    const unsigned char third = bytes[i + 2];
    if ((plain[first] & plain[second] & plain[third]) == 0) break;
    EmitGroup(index_.EntryOf(CodeIndex::Pack(first, second, third)), here());
    line_characters_ += 3;
    i += 3;
  }
  // What is left before a byte that is not plain ASCII starts a group.
  while (i < end && plain[bytes[i]] && !Failed()) {
    AddToGroup(bytes[i], here());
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
  // Characters that do not fit are never packed; their group counts as unmatched.
  const bool fits = CodeIndex::Fits(pending_[0], pending_[1], pending_[2]);
  EmitGroup(fits ? index_.EntryOf(CodeIndex::Pack(pending_[0], pending_[1], pending_[2])) : 0,
            pending_start_);
}

// A group cannot span lines: one or two pending characters are dropped and reported where they
// began.
void StreamDecoder::BeforeLineEnd() {
  if (pending_count_ == 0) return;
  pending_count_ = 0;
  incomplete_groups_.Add(pending_start_);
  if (strict_) Fail(StreamFault::kIncompleteGroup, pending_start_);
}

}  // namespace homofon
