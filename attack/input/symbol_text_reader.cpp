// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/input/symbol_text_reader.h"

#include "attack/input/symbol_index.h"
#include "attack/input/symbol_stream.h"

namespace homofon::attack {

class ReaderStream final : public SymbolStream {
 public:
  ReaderStream(const SymbolSyntax& syntax, SymbolTextReader& reader)
      : SymbolStream(syntax, Discarding(), {}), reader_(reader) {}

 private:
  void Symbol(std::string_view bytes, std::uint64_t line) override { reader_.Symbol(bytes, line); }

  SymbolTextReader& reader_;
};

SymbolTextReader::SymbolTextReader(const SymbolSyntax& syntax, std::size_t start_symbols)
    : StreamedReader(KeptSample(false, start_symbols)),
      syntax_(syntax),
      index_(std::make_unique<SymbolIndex>()) {}

SymbolTextReader::~SymbolTextReader() = default;

void SymbolTextReader::BeginInput() { Begin(std::make_unique<ReaderStream>(syntax_, *this)); }

void SymbolTextReader::StreamFault(const TextStream& stream) {
  const auto& symbols = static_cast<const ReaderStream&>(stream);
  switch (symbols.Cut()) {
    case CutFault::kNone:
      StreamedReader::StreamFault(stream);
      return;
    case CutFault::kTooLong:
      reading_.fault = ReadFault::kSymbolTooLong;
      break;
    case CutFault::kNotDigit:
      reading_.fault = ReadFault::kNotDigit;
      break;
    case CutFault::kPartialGroup:
      reading_.fault = ReadFault::kMixedLengths;
      reading_.count = symbols.LineDigits();
      break;
  }
  reading_.line = symbols.CutAt().line;
  reading_.byte_offset = symbols.CutAt().byte_offset;
}

void SymbolTextReader::HaltStream() { static_cast<ReaderStream&>(*stream_).Stop(); }

CipherReading SymbolTextReader::Finish() {
  if (!Faulted()) {
    reading_.cipher.stretches = sample_.Take();
    reading_.cipher.starts = sample_.TakeStarts();
    if (index_->Size() == 0) reading_.fault = ReadFault::kNoSymbol;
  }
  reading_.cipher.symbols = index_->TakeSymbols();
  return std::move(reading_);
}

void SymbolTextReader::Symbol(std::string_view bytes, std::uint64_t line) {
  if (Faulted()) return;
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
