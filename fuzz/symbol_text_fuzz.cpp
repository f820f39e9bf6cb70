// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the inputs of an attack on a cipher of free homophones,
// in either form. Read whole and read in pieces, they must give the same
// reading, or the same fault at the same place. What the reader takes, the
// writer must write back without a fault, a line for each line of each input
// as the decoder counts lines, each line the symbols it holds: checked here
// against the whole text cut into lines and symbols at once.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "attack/input/symbol_stream.h"
#include "attack/input/symbol_text_reader.h"
#include "attack/input/symbol_text_writer.h"
#include "core/text/line_list.h"
#include "core/text/text.h"
#include "fuzz/pieces.h"

namespace {

using homofon::attack::CipherReading;
using homofon::attack::ReadFault;
using homofon::attack::SymbolForm;
using homofon::attack::SymbolTextReader;
using homofon::fuzz::Pieces;

// What each symbol is written as: itself and a mark, so that the output
// shows every symbol and where it ends.
constexpr char kEnd = '\x1F';

CipherReading Read(SymbolForm form, std::size_t start, const std::vector<std::string_view>& inputs,
                   const Pieces* pieces) {
  SymbolTextReader reader(form, start);
  for (const std::string_view input : inputs) {
    reader.BeginInput();
    bool sound = true;
    if (pieces == nullptr) {
      sound = reader.Feed(input);
    } else {
      for (const std::string_view piece : pieces->Cut(input)) {
        if (!(sound = reader.Feed(piece))) break;
      }
    }
    if (!sound || !reader.EndInput()) break;
  }
  return reader.Finish();
}

bool SameReading(const CipherReading& a, const CipherReading& b) {
  if (a.fault != b.fault || a.input != b.input || a.line != b.line ||
      a.byte_offset != b.byte_offset) {
    return false;
  }
  return a.fault != ReadFault::kNone ||
         (a.cipher.symbols == b.cipher.symbols && a.cipher.counts == b.cipher.counts &&
          a.cipher.stretches == b.cipher.stretches && a.cipher.total == b.cipher.total);
}

// The writer's output for `input` worked out from the whole text: its lines
// as a line list cuts them, each the symbols of the form that it holds.
std::string ExpectedLines(SymbolForm form, std::string_view input) {
  if (input.starts_with("\xEF\xBB\xBF")) input.remove_prefix(3);
  const homofon::MemoryLineList lines(homofon::DecodeUtf8(input).value());
  std::string out;
  for (const homofon::Text& line : lines.Lines()) {
    homofon::Text token;
    const auto end_token = [&] {
      if (!token.empty()) out += homofon::EncodeUtf8(token) + kEnd;
      token.clear();
    };
    for (const char32_t c : line) {
      if (homofon::attack::IsSymbolSpace(c)) {
        end_token();
      } else {
        token.push_back(c);
        if (form == SymbolForm::kChars) end_token();
      }
    }
    end_token();
    out += '\n';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const SymbolForm form = provider.ConsumeBool() ? SymbolForm::kWords : SymbolForm::kChars;
  // A small start now and then, so that the pieces kept past it are read too.
  const std::size_t start = provider.ConsumeBool()
                                ? homofon::attack::kSampleSymbols
                                : provider.ConsumeIntegralInRange<std::size_t>(0, 64);
  const Pieces pieces(provider);
  const homofon::fuzz::InputCuts cuts(provider, 3);
  const std::string text = provider.ConsumeRemainingBytesAsString();
  const std::vector<std::string_view> inputs = cuts.Cut(text);

  const CipherReading whole = Read(form, start, inputs, nullptr);
  const CipherReading in_pieces = Read(form, start, inputs, &pieces);
  if (!SameReading(whole, in_pieces)) std::abort();
  if (whole.fault != ReadFault::kNone) return 0;

  std::vector<std::string> written;
  for (const std::string& symbol : whole.cipher.symbols) written.push_back(symbol + kEnd);
  homofon::StringSink sink;
  homofon::attack::SymbolTextWriter writer(form, whole.cipher.symbols, written, sink);
  std::string expected;
  for (const std::string_view input : inputs) {
    writer.BeginInput();
    for (const std::string_view piece : pieces.Cut(input)) {
      if (!writer.Feed(piece)) std::abort();
    }
    if (!writer.EndInput()) std::abort();
    expected += ExpectedLines(form, input);
  }
  if (sink.Bytes() != expected) std::abort();

  // With the whole text in the start, the start is every symbol in order.
  if (start == homofon::attack::kSampleSymbols) {
    std::string from_start;
    for (const std::uint32_t symbol : whole.cipher.stretches.at(0)) {
      from_start += written.at(symbol);
    }
    std::string from_lines = expected;
    std::erase(from_lines, '\n');
    if (from_start != from_lines || whole.cipher.stretches.size() != 1) std::abort();
  }
  return 0;
}
