// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes through the stream encoder and decoder, fed whole and in
// pieces, under a sound key or one bent at places the input names (symbols in
// two rows, entries of two characters or none, codes of other lengths,
// repeated codes, code characters beyond ASCII). Whole and in pieces must
// give the same output, the same fault and, for a text read to its end, the
// same tallies, the encoder under the same repeatable draws, leaving them at
// the same place; where the bytes are UTF-8, the same as the cipher done the
// plain way on the whole text. Under a sound key, decoding what was encoded
// gives back the alphabet's characters of each line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "core/cipher/draw.h"
#include "core/cipher/stream_decoder.h"
#include "core/cipher/stream_encoder.h"
#include "core/key/key.h"
#include "core/key/key_material.h"
#include "core/platform/seeded_random.h"
#include "core/text/line_list.h"
#include "fuzz/pieces.h"
#include "reference/literal_cipher.h"

namespace {

using homofon::Key;
using homofon::StreamOptions;
using homofon::Text;
using homofon::fuzz::Pieces;

// The output a stream gives as final: what went to Write, and what went to
// WriteUnchecked for a line that then ended sound. A faulty line's unchecked
// beginning is dropped, as a sink that can take bytes back drops it.
class SoundOutput final : public homofon::ByteSink {
 public:
  void Write(std::string_view bytes) override { bytes_ += bytes; }
  void WriteUnchecked(std::string_view bytes) override { unchecked_ += bytes; }
  void EndUnchecked(bool sound) override {
    if (sound) bytes_ += unchecked_;
    unchecked_.clear();
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::string unchecked_;
};

Key SoundKey(std::uint64_t seed) {
  Key key;
  key.alphabet = homofon::DefaultAlphabet();
  homofon::SeededRandom random(seed);
  key.code_table = homofon::DrawCodeTable(
      U"0123456789", [&random](std::uint32_t bound) { return random.Below(bound); });
  return key;
}

// Changes the key at places the input names, each a way the cipher's less
// travelled paths are taken.
void Bend(Key& key, FuzzedDataProvider& provider) {
  static constexpr char32_t kCharacters[] = {
      U'a', U'7', U' ', U'\r', U'\u00E9', U'\u0142', U'\u20AC', U'\U0001F600', U'\uFEFF', U'\0'};
  const auto row = [&] { return provider.ConsumeIntegralInRange<int>(1, homofon::kSymbolRows); };
  const auto column = [&] {
    return provider.ConsumeIntegralInRange<int>(1, homofon::kCodeColumns);
  };
  const auto character = [&] { return provider.PickValueInArray(kCharacters); };
  const int bends = provider.ConsumeIntegralInRange<int>(0, 12);
  for (int i = 0; i < bends; ++i) {
    switch (provider.ConsumeIntegralInRange<int>(0, 5)) {
      case 0: {  // a symbol in two rows
        const Text symbol = key.alphabet[row()];
        key.alphabet[row()] = symbol;
        break;
      }
      case 1:  // an entry of another length
        key.alphabet[row()] = Text(provider.ConsumeIntegralInRange<std::size_t>(0, 2), character());
        break;
      case 2:  // a symbol of any character
        key.alphabet[row()] = Text(1, character());
        break;
      case 3: {  // a code of another length
        Text& code = key.code_table[row()][column()];
        code.resize(provider.ConsumeIntegralInRange<std::size_t>(0, 5), U'7');
        break;
      }
      case 4: {  // a character of a code changed
        Text& code = key.code_table[row()][column()];
        if (!code.empty()) code[code.size() - 1] = character();
        break;
      }
      default: {  // a code shared with another cell
        const Text code = key.code_table[row()][column()];
        key.code_table[row()][column()] = code;
        break;
      }
    }
  }
}

struct Run {
  std::string output;
  bool sound = true;
  homofon::StreamError error;
  std::uint64_t bytes_read = 0;
  std::vector<std::uint64_t> tallies;  // counts and first places, in a fixed order
};

void AddTally(Run& run, const homofon::Tally& tally) {
  run.tallies.push_back(tally.count);
  run.tallies.push_back(tally.first.has_value());
  if (tally.first) {
    run.tallies.push_back(tally.first->line);
    run.tallies.push_back(tally.first->column);
    run.tallies.push_back(tally.first->byte_offset);
  }
}

void Feed(homofon::TextStream& stream, std::string_view bytes, const Pieces* pieces, Run& run) {
  if (pieces == nullptr) {
    run.sound = stream.Feed(bytes) && stream.Finish();
  } else {
    for (const std::string_view piece : pieces->Cut(bytes)) {
      if (!(run.sound = stream.Feed(piece))) break;
    }
    if (run.sound) run.sound = stream.Finish();
  }
  run.error = stream.Error();
  run.bytes_read = stream.BytesRead();
}

Run Encode(const Key& key, homofon::Draw& draw, std::string_view bytes,
           const StreamOptions& options, const Pieces* pieces) {
  Run run;
  SoundOutput sink;
  homofon::StreamEncoder encoder(key.alphabet, key.code_table, draw, sink, options);
  Feed(encoder, bytes, pieces, run);
  run.output = sink.Bytes();
  AddTally(run, encoder.LeftOut());
  run.tallies.push_back(encoder.LeftOutTogether());
  for (const auto& left : encoder.MostLeftOut(8)) {
    run.tallies.push_back(left.character);
    run.tallies.push_back(left.count);
  }
  return run;
}

Run Decode(const Key& key, std::string_view bytes, const StreamOptions& options,
           const Pieces* pieces) {
  Run run;
  SoundOutput sink;
  homofon::StreamDecoder decoder(key.alphabet, key.code_table, sink, options);
  Feed(decoder, bytes, pieces, run);
  run.output = sink.Bytes();
  AddTally(run, decoder.UnmatchedGroups());
  AddTally(run, decoder.IncompleteGroups());
  return run;
}

// A refused text is reported by its fault alone: what the fast loop counted
// past it, in the block that held it, depends on where the block ended, and
// no caller looks at it.
bool SameRun(const Run& a, const Run& b) {
  return a.output == b.output && a.sound == b.sound && a.error.fault == b.error.fault &&
         a.error.where == b.error.where && a.error.unchecked_bytes == b.error.unchecked_bytes &&
         a.bytes_read == b.bytes_read && (!a.sound || a.tallies == b.tallies);
}

std::string Joined(const homofon::MemoryLineList& lines) {
  std::string bytes;
  for (const Text& line : lines.Lines()) bytes += homofon::EncodeUtf8(line) + '\n';
  return bytes;
}

// The whole text as a line list, its first character dropped when it is the
// byte-order mark that a stream skips.
homofon::MemoryLineList WholeText(const Text& text) {
  return homofon::MemoryLineList(!text.empty() && text[0] == U'\uFEFF' ? Text(text.substr(1))
                                                                       : text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::uint64_t seed = provider.ConsumeIntegral<std::uint64_t>();
  Key key = SoundKey(seed);
  const bool sound_key = provider.ConsumeBool();
  if (!sound_key) Bend(key, provider);
  StreamOptions options;
  options.strict = provider.ConsumeBool();
  // A small hold now and then, so that a long line's output goes out before
  // its end is checked.
  if (provider.ConsumeBool())
    options.hold_limit = provider.ConsumeIntegralInRange<std::size_t>(1, 64);
  const Pieces pieces(provider);
  const std::string text = provider.ConsumeRemainingBytesAsString();

  homofon::Draw whole_draw = homofon::Draw::Repeatable(seed);
  homofon::Draw pieces_draw = homofon::Draw::Repeatable(seed);
  const Run encoded = Encode(key, whole_draw, text, options, nullptr);
  if (!SameRun(encoded, Encode(key, pieces_draw, text, options, &pieces))) std::abort();
  // A refused text leaves the generator where the fast loop's block that
  // held the refusal left it, and nothing draws from it again: only a text
  // encoded to its end must leave it at one place.
  for (int i = 0; i < 4 && encoded.sound; ++i) {
    if (whole_draw.Below(3) != pieces_draw.Below(3)) std::abort();
  }
  for (const std::string& source : {encoded.output, text}) {
    if (!SameRun(Decode(key, source, options, nullptr), Decode(key, source, options, &pieces))) {
      std::abort();
    }
  }

  const homofon::Expected<Text> decoded_text = homofon::DecodeUtf8(text);
  if (!decoded_text) {
    if (encoded.sound) std::abort();
    return 0;
  }
  if (!encoded.sound) return 0;
  // The plain way, on the whole text, under the same draws.
  const homofon::MemoryLineList source = WholeText(*decoded_text);
  homofon::MemoryLineList plain_encoded;
  homofon::Draw plain_draw = homofon::Draw::Repeatable(seed);
  homofon::reference::LiteralEncodeLines(key.alphabet, key.code_table, plain_draw, source,
                                         plain_encoded);
  if (Joined(plain_encoded) != encoded.output) std::abort();
  // Decoded as the bytes it is: a code that holds a line break splits its
  // line there.
  const Run decoded = Decode(key, encoded.output, options, nullptr);
  if (decoded.sound) {
    homofon::MemoryLineList plain_decoded;
    homofon::reference::LiteralDecodeLines(key.alphabet, key.code_table,
                                           WholeText(homofon::DecodeUtf8(encoded.output).value()),
                                           plain_decoded);
    if (Joined(plain_decoded) != decoded.output) std::abort();
  }
  if (!sound_key) return 0;
  // Each line back as its characters that the alphabet holds.
  if (!decoded.sound) std::abort();
  const Text symbols = homofon::DefaultAlphabetSymbols();
  std::string kept;
  for (const Text& line : source.Lines()) {
    for (const char32_t c : line) {
      if (symbols.find(c) != Text::npos) {
        kept += homofon::EncodeUtf8(Text(1, c));
      }
    }
    kept += '\n';
  }
  if (decoded.output != kept) std::abort();
  return 0;
}
