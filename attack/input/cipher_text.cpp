// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/input/cipher_text.h"

#include <algorithm>

#include "attack/search.h"
#include "core/key/code_tables.h"
#include "core/text/text_stream.h"

namespace homofon::attack {

// The search anneals on the sample's start as the start of the text; were it
// to anneal further, it would take the pieces after it for text that follows.
static_assert(kSampleGroups >= kSearchedGroups);

namespace {

// The lines' output is not wanted: only their groups are.
class DiscardingSink final : public ByteSink {
 public:
  void Write(std::string_view) override {}
};

ByteSink& Discarding() {
  static DiscardingSink sink;
  return sink;
}

std::uint64_t PackGroup(const std::array<char32_t, 3>& group) {
  return (std::uint64_t{group[0]} << 42) | (std::uint64_t{group[1]} << 21) | group[2];
}

}  // namespace

// One input cut into lines and groups as the decoder cuts it, each group handed
// to the reader as it completes.
class GroupStream final : public TextStream {
 public:
  explicit GroupStream(CipherTextReader& reader) : TextStream(Discarding(), {}), reader_(reader) {}

  // The characters of a line not yet making a group, when the line ends.
  std::size_t Pending() const { return pending_count_; }
  std::uint64_t LineNumber() const { return Line(); }
  std::uint64_t LineCharacters() const { return line_characters_; }
  void Stop() { Fail(StreamFault::kUnmatchedGroup, Here()); }

 private:
  std::size_t FastRun(const unsigned char* bytes, std::size_t begin, std::size_t end) override {
    // Codes are most often ASCII: those characters go by without the general
    // path's decoding.
    std::size_t i = begin;
    while (i < end && bytes[i] < 0x80 && bytes[i] != '\n' && bytes[i] != '\r' && !Failed()) {
      Add(bytes[i]);
      ++line_characters_;
      ++i;
    }
    return i;
  }
  void Character(char32_t c) override { Add(c); }
  void BeforeLineEnd() override {
    if (pending_count_ != 0) {
      reader_.Stop(CipherFault::kMixedLengths, Line(), line_characters_);
      return;
    }
    reader_.LineEnd();
  }

  void Add(char32_t c) {
    pending_[pending_count_++] = c;
    if (pending_count_ < pending_.size()) return;
    pending_count_ = 0;
    reader_.Group(pending_, Line());
  }

  CipherTextReader& reader_;
  std::array<char32_t, 3> pending_{};
  std::size_t pending_count_ = 0;
};

std::size_t CipherText::Groups() const {
  std::size_t groups = 0;
  for (const auto& input : inputs) {
    for (const Line& line : input) groups += line.size();
  }
  return groups;
}

CipherTextReader::CipherTextReader(std::size_t start_groups, std::size_t start_lines)
    : in_start_(kCodeCount, false),
      places_kept_(kCodeCount, 0),
      start_groups_(start_groups),
      start_lines_(start_lines) {}

CipherTextReader::~CipherTextReader() = default;

void CipherTextReader::BeginInput() {
  stream_ = std::make_unique<GroupStream>(*this);
  if (reading_.fault == CipherFault::kNone) {
    reading_.input = reading_.text.inputs.size();
    reading_.text.inputs.emplace_back();
  }
}

bool CipherTextReader::Feed(std::string_view piece) {
  if (reading_.fault != CipherFault::kNone) return false;
  return Settle(stream_->Feed(piece));
}

bool CipherTextReader::EndInput() {
  if (reading_.fault != CipherFault::kNone) return false;
  return Settle(stream_->Finish());
}

bool CipherTextReader::Settle(bool stream_sound) {
  // A fault of the cipher's own (Stop) comes first; else the stream's is
  // bytes that are not UTF-8.
  if (!stream_sound && reading_.fault == CipherFault::kNone) {
    const StreamError& error = stream_->Error();
    reading_.fault = CipherFault::kInvalidUtf8;
    reading_.line = error.where.line;
    reading_.byte_offset = error.where.byte_offset;
  }
  return reading_.fault == CipherFault::kNone;
}

CipherReading CipherTextReader::Finish() {
  if (reading_.fault == CipherFault::kNone) {
    if (!pieces_.empty()) reading_.text.inputs.push_back(std::move(pieces_));
    if (reading_.text.codes.empty()) reading_.fault = CipherFault::kNoGroup;
  }
  return std::move(reading_);
}

void CipherTextReader::Stop(CipherFault fault, std::uint64_t line, std::uint64_t count) {
  if (reading_.fault != CipherFault::kNone) return;
  reading_.fault = fault;
  reading_.line = line;
  reading_.count = count;
  stream_->Stop();
}

void CipherTextReader::Group(const std::array<char32_t, 3>& group, std::uint64_t line) {
  if (reading_.fault != CipherFault::kNone) return;
  CipherText& text = reading_.text;
  const auto [found, added] =
      numbers_.emplace(PackGroup(group), static_cast<std::uint16_t>(numbers_.size()));
  if (added) {
    if (numbers_.size() > static_cast<std::size_t>(kCodeCount)) {
      Stop(CipherFault::kTooManyCodes, line);
      return;
    }
    text.codes.emplace_back(group.begin(), group.end());
    text.counts.push_back(0);
  }
  const std::uint16_t code = found->second;
  ++text.counts[code];
  ++text.total_groups;

  if (!start_full_) {
    in_start_[code] = true;
    line_.push_back(code);
    if (++sample_groups_ == start_groups_) {
      // The start ends within this line: what it holds of it is kept.
      start_full_ = true;
      text.inputs.back().push_back(std::move(line_));
      line_.clear();
    }
    return;
  }
  // Past the start: a code that it does not hold is kept with the groups
  // round it, so that the search sees it among its neighbours.
  const bool kept = !in_start_[code] && places_kept_[code] < kPlacesKept;
  if (kept) ++places_kept_[code];
  if (after_left_ > 0 || kept) {
    if (piece_.empty()) {
      for (std::size_t i = before_count_; i > 0; --i) piece_.push_back(before_[i - 1]);
    }
    piece_.push_back(code);
    after_left_ = kept ? kContextGroups : after_left_ - 1;
    if (after_left_ == 0) {
      pieces_.push_back(std::move(piece_));
      piece_.clear();
      before_count_ = 0;
      return;
    }
  }
  // The last kContextGroups groups, most recent at before_[0].
  for (std::size_t i = kContextGroups - 1; i > 0; --i) before_[i] = before_[i - 1];
  before_[0] = code;
  before_count_ = std::min(before_count_ + 1, kContextGroups);
}

void CipherTextReader::LineEnd() {
  if (!start_full_) {
    // Runs of empty lines say no more than one does, and would let the
    // sample grow with them.
    const bool empty = line_.empty();
    if (!(empty && last_line_empty_)) {
      reading_.text.inputs.back().push_back(std::move(line_));
      if (++sample_lines_ == start_lines_) start_full_ = true;
    }
    line_.clear();
    last_line_empty_ = empty;
    return;
  }
  if (!piece_.empty()) {
    pieces_.push_back(std::move(piece_));
    piece_.clear();
  }
  after_left_ = 0;
  before_count_ = 0;
}

CipherReading ReadCipherText(const std::vector<std::string_view>& inputs) {
  CipherTextReader reader;
  for (const std::string_view input : inputs) {
    reader.BeginInput();
    if (!reader.Feed(input) || !reader.EndInput()) break;
  }
  return reader.Finish();
}

}  // namespace homofon::attack
