// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/input/symbol_text_reader.h"

#include "attack/input/symbol_index.h"
#include "attack/input/symbol_stream.h"

namespace homofon::attack {

namespace {

// The lines' output is not wanted: only their symbols are.
class DiscardingSink final : public ByteSink {
 public:
  void Write(std::string_view) override {}
};

ByteSink& Discarding() {
  static DiscardingSink sink;
  return sink;
}

}  // namespace

class ReaderStream final : public SymbolStream {
 public:
  ReaderStream(SymbolForm form, SymbolTextReader& reader)
      : SymbolStream(form, Discarding(), {}), reader_(reader) {}

 private:
  void Symbol(std::string_view bytes, std::uint64_t line) override { reader_.Symbol(bytes, line); }

  SymbolTextReader& reader_;
};

SymbolTextReader::SymbolTextReader(SymbolForm form, std::size_t start_symbols)
    : form_(form), index_(std::make_unique<SymbolIndex>()), start_symbols_(start_symbols) {
  reading_.text.stretches.emplace_back();
}

SymbolTextReader::~SymbolTextReader() = default;

void SymbolTextReader::BeginInput() {
  stream_ = std::make_unique<ReaderStream>(form_, *this);
  if (reading_.fault == SymbolFault::kNone) reading_.input = inputs_begun_;
  ++inputs_begun_;
}

bool SymbolTextReader::Feed(std::string_view piece) {
  if (reading_.fault != SymbolFault::kNone) return false;
  return Settle(stream_->Feed(piece));
}

bool SymbolTextReader::EndInput() {
  if (reading_.fault != SymbolFault::kNone) return false;
  if (!Settle(stream_->Finish())) return false;
  // Pieces round kept places end with their input: the next input is
  // another message, or another part of it, not the words that follow.
  EndPiece();
  before_.clear();
  after_left_ = 0;
  return true;
}

bool SymbolTextReader::Settle(bool stream_sound) {
  // A fault of the reader's own (Stop) comes first; then a token too long;
  // else the stream's fault is bytes that are not UTF-8.
  if (!stream_sound && reading_.fault == SymbolFault::kNone) {
    if (stream_->TooLong()) {
      reading_.fault = SymbolFault::kSymbolTooLong;
      reading_.line = stream_->TooLongAt().line;
      reading_.byte_offset = stream_->TooLongAt().byte_offset;
    } else {
      const StreamError& error = stream_->Error();
      reading_.fault = SymbolFault::kInvalidUtf8;
      reading_.line = error.where.line;
      reading_.byte_offset = error.where.byte_offset;
    }
  }
  return reading_.fault == SymbolFault::kNone;
}

SymbolReading SymbolTextReader::Finish() {
  if (reading_.fault == SymbolFault::kNone) {
    EndPiece();
    if (index_->Size() == 0) reading_.fault = SymbolFault::kNoSymbol;
  }
  reading_.text.symbols = index_->TakeSymbols();
  return std::move(reading_);
}

void SymbolTextReader::Stop(SymbolFault fault, std::uint64_t line, std::uint64_t byte_offset) {
  if (reading_.fault != SymbolFault::kNone) return;
  reading_.fault = fault;
  reading_.line = line;
  reading_.byte_offset = byte_offset;
  stream_->Stop();
}

void SymbolTextReader::Symbol(std::string_view bytes, std::uint64_t line) {
  if (reading_.fault != SymbolFault::kNone) return;
  SymbolText& text = reading_.text;
  const auto [symbol, added] = index_->Add(bytes);
  if (added) {
    if (index_->Size() > kMostSymbols || index_->Bytes() > kMostSymbolBytes) {
      Stop(SymbolFault::kTooManySymbols, line, 0);
      return;
    }
    text.counts.push_back(0);
    in_start_.push_back(false);
    places_kept_.push_back(0);
  }
  ++text.counts[symbol];
  ++text.total;

  if (text.total <= start_symbols_) {
    in_start_[symbol] = true;
    text.stretches.front().push_back(symbol);
    return;
  }
  // Past the start: a symbol that it does not hold is kept with the symbols
  // round it, so that the search sees it among its neighbours, as long as
  // the pieces stay small beside the start.
  const bool kept =
      !in_start_[symbol] && places_kept_[symbol] < kSymbolPlacesKept &&
      piece_symbols_ + piece_.size() + before_.size() + 1 + kSymbolContext <= kPieceSymbols;
  if (kept) ++places_kept_[symbol];
  if (after_left_ > 0 || kept) {
    if (piece_.empty()) piece_ = before_;
    piece_.push_back(symbol);
    after_left_ = kept ? kSymbolContext : after_left_ - 1;
    if (after_left_ == 0) {
      EndPiece();
      before_.clear();
      return;
    }
  }
  before_.push_back(symbol);
  if (before_.size() > kSymbolContext) before_.erase(before_.begin());
}

void SymbolTextReader::EndPiece() {
  if (piece_.empty()) return;
  piece_symbols_ += piece_.size();
  reading_.text.stretches.push_back(std::move(piece_));
  piece_.clear();
}

SymbolReading ReadSymbolText(SymbolForm form, const std::vector<std::string_view>& inputs) {
  SymbolTextReader reader(form);
  for (const std::string_view input : inputs) {
    reader.BeginInput();
    if (!reader.Feed(input) || !reader.EndInput()) break;
  }
  return reader.Finish();
}

}  // namespace homofon::attack
