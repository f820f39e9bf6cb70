// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/input/homofon_text_reader.h"

#include "core/key/code_tables.h"
#include "core/text/text.h"
#include "core/text/text_stream.h"

namespace homofon::attack {

namespace {

std::uint64_t PackGroup(const std::array<char32_t, 3>& group) {
  return (std::uint64_t{group[0]} << 42) | (std::uint64_t{group[1]} << 21) | group[2];
}

}  // namespace

// One input cut into lines and groups as the decoder cuts it, each group handed
// to the reader as it completes.
class GroupStream final : public TextStream {
 public:
  explicit GroupStream(HomofonTextReader& reader) : TextStream(Discarding(), {}), reader_(reader) {}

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
      reader_.Stop(ReadFault::kMixedLengths, Line(), 0, line_characters_);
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

  HomofonTextReader& reader_;
  std::array<char32_t, 3> pending_{};
  std::size_t pending_count_ = 0;
};

HomofonTextReader::HomofonTextReader(std::size_t start_groups, std::size_t start_lines)
    : StreamedReader(KeptSample(true, start_groups, start_lines)) {}

HomofonTextReader::~HomofonTextReader() = default;

void HomofonTextReader::BeginInput() { Begin(std::make_unique<GroupStream>(*this)); }

void HomofonTextReader::HaltStream() { static_cast<GroupStream&>(*stream_).Stop(); }

CipherReading HomofonTextReader::Finish() {
  if (!Faulted()) {
    reading_.cipher.stretches = sample_.Take();
    if (reading_.cipher.symbols.empty()) reading_.fault = ReadFault::kNoSymbol;
  }
  return std::move(reading_);
}

void HomofonTextReader::Group(const std::array<char32_t, 3>& group, std::uint64_t line) {
  if (Faulted()) return;
  Cipher& cipher = reading_.cipher;
  const auto [found, added] =
      numbers_.emplace(PackGroup(group), static_cast<std::uint32_t>(numbers_.size()));
  if (added) {
    if (numbers_.size() > static_cast<std::size_t>(kCodeCount)) {
      Stop(ReadFault::kTooManySymbols, line, 0);
      return;
    }
    cipher.symbols.push_back(EncodeUtf8(TextView(group.data(), group.size())));
    cipher.counts.push_back(0);
  }
  ++cipher.counts[found->second];
  ++cipher.total;
  sample_.Symbol(found->second);
}

void HomofonTextReader::LineEnd() { sample_.LineEnd(); }

}  // namespace homofon::attack
