// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/input/symbol_text_writer.h"

#include <cstring>

#include "attack/input/symbol_index.h"
#include "attack/input/symbol_stream.h"

namespace homofon::attack {

// Reads the inputs a second time and writes each symbol's replacement to the sink. The stream cuts
// the text as the reader's stream did, looks each symbol up in an index over the reading's own
// list and copies the matching entry to its output. Feed and EndInput pass the stream's verdict
// through Settle, which notes the line of the first fault.
class WriterStream final : public SymbolStream {
 public:
  WriterStream(SymbolForm form, SymbolTextWriter& writer)
      : SymbolStream(form, writer.sink_, {}), writer_(writer) {}

  std::uint64_t LineNumber() const { return Line(); }

 private:
  void Symbol(std::string_view bytes, std::uint64_t) override {
    const std::optional<std::uint32_t> symbol = writer_.index_->Find(bytes);
    // A symbol without a number means the input is not the text that was read, so the stream is
    // made to fail here.
    if (!symbol) {
      Stop();
      return;
    }
    const std::string& letter = writer_.written_[*symbol];
    std::memcpy(output_.Reserve(letter.size()), letter.data(), letter.size());
    output_.Advance(letter.size());
  }

  SymbolTextWriter& writer_;
};

SymbolTextWriter::SymbolTextWriter(SymbolForm form, const std::vector<std::string>& symbols,
                                   std::vector<std::string> written, ByteSink& sink)
    : form_(form),
      index_(std::make_unique<SymbolIndex>(symbols)),
      written_(std::move(written)),
      sink_(sink) {
  // Every number the index can return must have an entry; symbols with none given are written as
  // nothing.
  written_.resize(index_->Size());
}

SymbolTextWriter::~SymbolTextWriter() = default;

void SymbolTextWriter::BeginInput() {
  stream_ = std::make_unique<WriterStream>(form_, *this);
  // Zero means no fault yet, and lines are counted for each input anew.
  fault_line_ = 0;
}

bool SymbolTextWriter::Feed(std::string_view piece) { return Settle(stream_->Feed(piece)); }

bool SymbolTextWriter::EndInput() { return Settle(stream_->Finish()); }

bool SymbolTextWriter::Settle(bool stream_sound) {
  // Only the first fault sets the line; later calls that fail leave it alone.
  if (!stream_sound && fault_line_ == 0) {
    fault_line_ = stream_->TooLong() ? stream_->TooLongAt().line : stream_->Error().where.line;
  }
  return stream_sound;
}

}  // namespace homofon::attack
