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
  const homofon::Expected<homofon::Key> parsed = homofon::ParseKeyText(text);
  if (!parsed) {
    if (parsed.error().where.value_or(0) == 0 || parsed.error().message.empty()) std::abort();
    return 0;
  }
  const std::string formatted = homofon::FormatKeyText(*parsed);
  const homofon::Expected<homofon::Key> again = homofon::ParseKeyText(formatted);
  if (!again) std::abort();
  if (again->alphabet != parsed->alphabet) std::abort();
  if (again->code_table != parsed->code_table) std::abort();
  if (homofon::FormatKeyText(*again) != formatted) std::abort();
  return 0;
}
