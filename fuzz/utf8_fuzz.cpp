// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as UTF-8. Valid input must come back byte for byte; invalid
// input must be reported at an offset inside it, with everything before that
// offset decoded.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/text/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const homofon::Expected<homofon::Text> result = homofon::DecodeUtf8(bytes);
  if (result) {
    if (homofon::EncodeUtf8(*result) != bytes) std::abort();
    if (homofon::DecodeUtf16(homofon::EncodeUtf16(*result)) != *result) std::abort();
    return 0;
  }
  if (!result.error().where || *result.error().where >= size) std::abort();
  const homofon::Expected<homofon::Text> prefix =
      homofon::DecodeUtf8(bytes.substr(0, *result.error().where));
  if (!prefix) std::abort();
  return 0;
}
