// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as key text. A text the parser takes must come back the same
// through formatting and parsing again; one it refuses must name a line.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/key/key.h"
#include "core/key/key_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const homofon::KeyParseResult parsed = homofon::ParseKeyText(text);
  if (!parsed.ok) {
    if (parsed.error_line == 0 || parsed.error.empty()) std::abort();
    return 0;
  }
  const std::string formatted = homofon::FormatKeyText(parsed.key);
  const homofon::KeyParseResult again = homofon::ParseKeyText(formatted);
  if (!again.ok) std::abort();
  if (again.key.alphabet != parsed.key.alphabet) std::abort();
  if (again.key.code_table != parsed.key.code_table) std::abort();
  if (homofon::FormatKeyText(again.key) != formatted) std::abort();
  return 0;
}
