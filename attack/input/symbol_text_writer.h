// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "attack/input/symbol_form.h"
#include "core/text/byte_sink.h"

namespace homofon::attack {

class WriterStream;
class SymbolIndex;

// Writes a cipher of free homophones as it reads with a letter for each
// symbol: the inputs read again, in pieces, cut as SymbolTextReader cut them,
// each input line giving one output line of the letters of its symbols
// written together. Memory stays bounded whatever the text's size.
class SymbolTextWriter {
 public:
  // `symbols` as the reading numbered them, which must outlive the writer
  // (it looks into them rather than keep a copy); `written[s]`, the UTF-8
  // that symbol s is written as.
  SymbolTextWriter(SymbolForm form, const std::vector<std::string>& symbols,
                   std::vector<std::string> written, ByteSink& sink);
  ~SymbolTextWriter();
  SymbolTextWriter(const SymbolTextWriter&) = delete;
  SymbolTextWriter& operator=(const SymbolTextWriter&) = delete;

  void BeginInput();
  // The next piece of the current input; false once it differs from what
  // the reading saw: a symbol it did not number, bytes that are not UTF-8,
  // a token too long. The lines before that one have been written.
  bool Feed(std::string_view piece);
  // The current input has ended; false as Feed.
  bool EndInput();
  // The line of the current input where it first differed.
  std::uint64_t FaultLine() const { return fault_line_; }

 private:
  friend class WriterStream;
  bool Settle(bool stream_sound);

  SymbolForm form_;
  std::unique_ptr<SymbolIndex> index_;
  std::vector<std::string> written_;
  ByteSink& sink_;
  std::unique_ptr<WriterStream> stream_;
  std::uint64_t fault_line_ = 0;
};

}  // namespace homofon::attack
