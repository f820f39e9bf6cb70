// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/input/symbol_text_reader.h"

#include "attack/input/symbol_index.h"
#include "attack/input/symbol_stream.h"

namespace homofon::attack {

// Cuts the inputs of a cipher into symbols, then numbers, counts and samples them. BeginInput
// makes a fresh stream for each input; the base class feeds it, and it calls back into the
// reader's Symbol for each symbol it completes. Index, counts and sample carry on from one input
// to the next, until Finish moves the result out.
class ReaderStream final : public SymbolStream {
 public:
  ReaderStream(SymbolForm form, SymbolTextReader& reader)
      : SymbolStream(form, Discarding(), {}), reader_(reader) {}

 private:
  void Symbol(std::string_view bytes, std::uint64_t line) override { reader_.Symbol(bytes, line); }

  SymbolTextReader& reader_;
};

SymbolTextReader::SymbolTextReader(SymbolForm form, std::size_t start_symbols)
    : StreamedReader(KeptSample(false, start_symbols)),
      form_(form),
      index_(std::make_unique<SymbolIndex>()) {}

SymbolTextReader::~SymbolTextReader() = default;

void SymbolTextReader::BeginInput() { Begin(std::make_unique<ReaderStream>(form_, *this)); }

void SymbolTextReader::StreamFault(const TextStream& stream) {
  // The cast holds because BeginInput is what makes the stream, and it makes only this type.
  const auto& symbols = static_cast<const ReaderStream&>(stream);
  if (!symbols.TooLong()) {
    StreamedReader::StreamFault(stream);
    return;
  }
  reading_.fault = ReadFault::kSymbolTooLong;
  reading_.line = symbols.TooLongAt().line;
  reading_.byte_offset = symbols.TooLongAt().byte_offset;
}

// The stream then reports a failure too, but the reader's fault is already set, so StreamFault is
// not called over it.
void SymbolTextReader::HaltStream() { static_cast<ReaderStream&>(*stream_).Stop(); }

CipherReading SymbolTextReader::Finish() {
  if (!Faulted()) {
    reading_.cipher.stretches = sample_.Take();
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
    // Checked after adding, so exactly kMostSymbols distinct symbols still pass and the next one
    // stops the reading.
    if (index_->Size() > kMostSymbols || index_->Bytes() > kMostSymbolBytes) {
      Stop(ReadFault::kTooManySymbols, line, 0);
      return;
    }
    // A new symbol's number equals the old length of counts, so one push keeps the two in step: A
    // B A gives counts 2 and 1, total 3.
    cipher.counts.push_back(0);
  }
  ++cipher.counts[symbol];
  ++cipher.total;
  sample_.Symbol(symbol);
}

}  // namespace homofon::attack
