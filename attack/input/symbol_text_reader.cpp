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
    : form_(form), index_(std::make_unique<SymbolIndex>()), sample_(false, start_symbols) {}

SymbolTextReader::~SymbolTextReader() = default;

void SymbolTextReader::BeginInput() {
  stream_ = std::make_unique<ReaderStream>(form_, *this);
  if (reading_.fault == ReadFault::kNone) reading_.input = inputs_begun_;
  ++inputs_begun_;
}

bool SymbolTextReader::Feed(std::string_view piece) {
  if (reading_.fault != ReadFault::kNone) return false;
  return Settle(stream_->Feed(piece));
}

bool SymbolTextReader::EndInput() {
  if (reading_.fault != ReadFault::kNone) return false;
  if (!Settle(stream_->Finish())) return false;
  sample_.InputEnd();
  return true;
}

bool SymbolTextReader::Settle(bool stream_sound) {
  // A fault of the reader's own (Stop) comes first; then a token too long;
  // else the stream's fault is bytes that are not UTF-8.
  if (!stream_sound && reading_.fault == ReadFault::kNone) {
    if (stream_->TooLong()) {
      reading_.fault = ReadFault::kSymbolTooLong;
      reading_.line = stream_->TooLongAt().line;
      reading_.byte_offset = stream_->TooLongAt().byte_offset;
    } else {
      const StreamError& error = stream_->Error();
      reading_.fault = ReadFault::kInvalidUtf8;
      reading_.line = error.where.line;
      reading_.byte_offset = error.where.byte_offset;
    }
  }
  return reading_.fault == ReadFault::kNone;
}

CipherReading SymbolTextReader::Finish() {
  if (reading_.fault == ReadFault::kNone) {
    reading_.cipher.stretches = sample_.Take();
    if (index_->Size() == 0) reading_.fault = ReadFault::kNoSymbol;
  }
  reading_.cipher.symbols = index_->TakeSymbols();
  return std::move(reading_);
}

void SymbolTextReader::Stop(ReadFault fault, std::uint64_t line, std::uint64_t byte_offset) {
  if (reading_.fault != ReadFault::kNone) return;
  reading_.fault = fault;
  reading_.line = line;
  reading_.byte_offset = byte_offset;
  stream_->Stop();
}

void SymbolTextReader::Symbol(std::string_view bytes, std::uint64_t line) {
  if (reading_.fault != ReadFault::kNone) return;
  Cipher& cipher = reading_.cipher;
  const auto [symbol, added] = index_->Add(bytes);
  if (added) {
    if (index_->Size() > kMostSymbols || index_->Bytes() > kMostSymbolBytes) {
      Stop(ReadFault::kTooManySymbols, line, 0);
      return;
    }
    cipher.counts.push_back(0);
  }
  ++cipher.counts[symbol];
  ++cipher.total;
  sample_.Symbol(symbol);
}

}  // namespace homofon::attack
