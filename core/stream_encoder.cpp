#include "core/stream_encoder.h"

#include <algorithm>
#include <cstring>

namespace homofon {

StreamEncoder::StreamEncoder(const Alphabet& alphabet, const CodeTable& code_table, Draw& draw,
                             ByteSink& sink, const StreamOptions& options)
    : TextStream(sink, options), index_(alphabet, code_table), draw_(draw) {
  for (int row = 1; row <= kSymbolRows; ++row) {
    for (int column = 1; column <= kCodeColumns; ++column) {
      utf8_codes_[row][column - 1] = EncodeUtf8(code_table[row][column]);
    }
  }
  fast_codes_.resize(kCodeColumns);  // fast slot 0: left out, no code, no draw
  for (char32_t c = 0; c < kFastRange; ++c) {
    std::uint8_t& fast_slot = fast_slot_[c];
    if (c == U'\r' || c == U'\n') {
      fast_slot = kGeneralPath;
      continue;
    }
    const std::uint8_t slot = index_.SlotOf(c);
    if (slot == 0) continue;
    const std::vector<int>& rows = index_.RowsOf(slot);
    const auto& codes = utf8_codes_[rows.front()];
    const bool short_codes = std::all_of(codes.begin(), codes.end(),
                                         [](const std::string& code) { return code.size() <= 3; });
    if (rows.size() != 1 || !short_codes) {
      fast_slot = kGeneralPath;
      continue;
    }
    fast_slot = static_cast<std::uint8_t>(fast_codes_.size() / kCodeColumns);
    for (const std::string& code : codes) {
      PackedCode packed{};
      std::copy(code.begin(), code.end(), packed.begin());
      packed[3] = static_cast<char>(code.size());
      fast_codes_.push_back(packed);
    }
  }
}

namespace {

// The character of one or two bytes at bytes[at], or none (false) when it is
// longer, cut short by `end` or not UTF-8: those go to the general path.
inline bool ReadShortCharacter(const unsigned char* bytes, std::size_t at, std::size_t end,
                               char32_t& c, std::size_t& length) {
  const unsigned char lead = bytes[at];
  if (lead < 0x80) {
    c = lead;
    length = 1;
    return true;
  }
  if (lead < 0xC2 || lead > 0xDF || at + 1 >= end || (bytes[at + 1] & 0xC0) != 0x80) return false;
  c = (static_cast<char32_t>(lead & 0x1F) << 6) | (bytes[at + 1] & 0x3F);
  length = 2;
  return true;
}

}  // namespace

std::size_t StreamEncoder::FastRun(const unsigned char* bytes, std::size_t begin, std::size_t end) {
  // The tables in local variables: the compiler must assume that a store into
  // the output may change anything reached through a member, but not these.
  const std::uint8_t* const slots = fast_slot_.data();
  const PackedCode* const codes = fast_codes_.data();
  std::uint64_t* const counts = counts_.data();
  Draw::ThreeRun run(draw_);
  std::size_t i = begin;
  while (i < end) {
    // A block never takes more draws than the generator's current value holds,
    // so its loop needs no check for the end of it; when the value is used up,
    // one character goes through the check alone.
    const std::size_t left = run.LeftInBlock();
    const std::size_t block = left == 0 ? 1 : left;
    // Each character stores four bytes and keeps at most three.
    char* const out = output_.Reserve(3 * block + 1);
    char* to = out;
    std::size_t characters = 0;
    std::size_t j = i;
    auto encode_block = [&](auto below_three_if) {
      for (; characters < block && j < end; ++characters) {
        char32_t c;
        std::size_t bytes_read;
        if (!ReadShortCharacter(bytes, j, end, c, bytes_read)) break;
        const std::uint8_t slot = slots[c];
        if (slot == kGeneralPath) break;
        ++counts[c];
        const PackedCode& code = codes[3 * slot + below_three_if(slot != 0)];
        std::memcpy(to, code.data(), sizeof code);
        to += static_cast<unsigned char>(code[3]);
        j += bytes_read;
      }
    };
    std::size_t draws;
    if (left == 0) {
      encode_block([&run](bool take) { return run.BelowThreeIf(take); });
      draws = run.LeftInBlock() != 0;  // a draw took a new value
    } else {
      encode_block([&run](bool take) { return run.BelowThreeIfInBlock(take); });
      draws = left - run.LeftInBlock();
    }
    output_.Advance(static_cast<std::size_t>(to - out));
    // Every character the run took drew once, unless it was left out.
    if (draws < characters && (!first_left_out_ || strict_)) NoteFirstLeftOut(bytes, i, j);
    line_characters_ += characters;
    i = j;
    if (characters < block || Failed()) break;
  }
  return i;
}

void StreamEncoder::NoteFirstLeftOut(const unsigned char* bytes, std::size_t from, std::size_t to) {
  std::uint64_t column = line_characters_ + 1;
  char32_t c;
  std::size_t length;
  for (std::size_t at = from; at < to && ReadShortCharacter(bytes, at, to, c, length);
       at += length, ++column) {
    if (fast_slot_[c] != 0) continue;
    const TextPosition where{Line(), column, PieceOffset() + at};
    if (!first_left_out_) first_left_out_ = where;
    if (strict_) Fail(StreamFault::kLeftOut, where);
    return;
  }
}

void StreamEncoder::Character(char32_t c) {
  const std::uint8_t slot = index_.SlotOf(c);
  if (slot == 0) {
    if (c < EncodeIndex::kBasicPlane) {
      if (c >= counts_.size()) counts_.resize(EncodeIndex::kBasicPlane);
      ++counts_[c];
    } else if (const auto counted = other_left_out_.find(c); counted != other_left_out_.end()) {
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
  for (const int row : index_.RowsOf(slot)) {
    const std::string& code = utf8_codes_[row][draw_.Below(kCodeColumns)];
    std::memcpy(output_.Reserve(code.size()), code.data(), code.size());
    output_.Advance(code.size());
  }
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
    if (counts_[c] > 0 && index_.SlotOf(c) == 0) all.push_back({c, counts_[c]});
  }
  for (const auto& [character, count] : other_left_out_) all.push_back({character, count});
  return all;
}

std::vector<StreamEncoder::LeftOutCharacter> StreamEncoder::MostLeftOut(
    std::size_t how_many) const {
  std::vector<LeftOutCharacter> all = AllLeftOut();
  const auto more_often = [](const LeftOutCharacter& a, const LeftOutCharacter& b) {
    return a.count != b.count ? a.count > b.count : a.character < b.character;
  };
  const std::size_t kept = std::min(how_many, all.size());
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept), all.end(),
                    more_often);
  all.resize(kept);
  return all;
}

}  // namespace homofon
