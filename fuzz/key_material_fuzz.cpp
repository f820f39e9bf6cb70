// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as an alphabet file (--alphabet FILE) or as the characters
// of the codes (--code-chars). What either parser takes must make a sound
// key that its libraries give back as it was written: the alphabet with a
// code table drawn as keygen draws one, the characters with the default
// alphabet. The alphabet must read back the same from its own characters;
// what a parser refuses is the input's fault, said in words.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

#include "core/key/key.h"
#include "core/key/key_check.h"
#include "core/key/key_material.h"
#include "core/platform/seeded_random.h"
#include "core/text/line_list.h"

namespace {

using homofon::Key;
using homofon::Text;

template <class T>
void RequireWordsOfInput(const homofon::Expected<T>& refused) {
  if (refused.error().kind != homofon::ErrorKind::kInput || refused.error().message.empty()) {
    std::abort();
  }
}

homofon::CodeTable Drawn(const Text& characters, std::uint64_t seed) {
  homofon::SeededRandom random(seed);
  return homofon::DrawCodeTable(characters,
                                [&random](std::uint32_t bound) { return random.Below(bound); });
}

void RequireSound(const Key& key) {
  if (!homofon::CheckKey(key).empty() || !homofon::CheckKeyReadsBack(key).empty()) std::abort();
}

void CheckAlphabetFile(std::string_view bytes, std::uint64_t seed) {
  const homofon::Expected<homofon::Alphabet> alphabet = homofon::ParseAlphabetFile(bytes);
  if (!alphabet) return RequireWordsOfInput(alphabet);
  Text symbols;
  for (int row = 1; row <= homofon::kSymbolRows; ++row) {
    const Text& entry = (*alphabet)[row];
    if (entry.size() != 1 || homofon::IsLineBreak(entry[0])) std::abort();
    symbols += entry;
  }
  if (std::set<char32_t>(symbols.begin(), symbols.end()).size() != symbols.size()) std::abort();
  const homofon::Expected<homofon::Alphabet> again =
      homofon::ParseAlphabetFile(homofon::EncodeUtf8(symbols));
  if (!again || *again != *alphabet) std::abort();
  RequireSound({*alphabet, Drawn(U"0123456789", seed)});
}

void CheckCodeChars(std::string_view bytes, std::uint64_t seed) {
  const homofon::Expected<Text> characters = homofon::ParseCodeChars(bytes);
  if (!characters) return RequireWordsOfInput(characters);
  if (*characters != homofon::DecodeUtf8(bytes).value() || characters->size() < 7) std::abort();
  RequireSound({homofon::DefaultAlphabet(), Drawn(*characters, seed)});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const bool alphabet = provider.ConsumeBool();
  const std::uint64_t seed = provider.ConsumeIntegral<std::uint64_t>();
  const std::string bytes = provider.ConsumeRemainingBytesAsString();
  if (alphabet) {
    CheckAlphabetFile(bytes, seed);
  } else {
    CheckCodeChars(bytes, seed);
  }
  return 0;
}
