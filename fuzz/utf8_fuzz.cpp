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
  const homofon::Utf8DecodeResult result = homofon::DecodeUtf8(bytes);
  if (result.ok) {
    if (homofon::EncodeUtf8(result.text) != bytes) std::abort();
    if (homofon::DecodeUtf16(homofon::EncodeUtf16(result.text)) != result.text) std::abort();
    return 0;
  }
  if (result.error_offset >= size) std::abort();
  const homofon::Utf8DecodeResult prefix =
      homofon::DecodeUtf8(bytes.substr(0, result.error_offset));
  if (!prefix.ok || prefix.text != result.text) std::abort();
  return 0;
}
