#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace homofon::cli {

// Roughly how many bytes of input go through the cipher at a time.
inline constexpr std::size_t kLineChunkSize = std::size_t{1} << 20;

// Cuts `bytes` into pieces of whole lines, each at least `min_size` bytes
// except the last, each ending just after a line break (CR LF kept whole).
// Line breaks are single bytes that never occur inside a UTF-8 sequence, so
// every piece decodes as it would within the whole.
std::vector<std::string_view> SplitIntoLineChunks(std::string_view bytes, std::size_t min_size);

}  // namespace homofon::cli
