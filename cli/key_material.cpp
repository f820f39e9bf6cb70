// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/key_material.h"

#include "cli/command_support.h"
#include "core/text/utf8_path.h"

namespace homofon::cli {

Expected<Alphabet> AlphabetFromOption(const std::string& option) {
  if (option.empty()) return DefaultAlphabet();
  if (option == "ascii") return AsciiAlphabet();
  const Expected<std::string> bytes = ReadSmallFile(PathFromUtf8(option), "an alphabet file");
  // A read error goes on as it came; only the parse error below gets the option's text put in
  // front, with its kind and `where` kept.
  if (!bytes) return tl::unexpected(bytes.error());
  Expected<Alphabet> alphabet = ParseAlphabetFile(*bytes);
  if (!alphabet) {
    return Fail(alphabet.error().kind, option + ": " + alphabet.error().message,
                alphabet.error().where);
  }
  return alphabet;
}

}  // namespace homofon::cli
