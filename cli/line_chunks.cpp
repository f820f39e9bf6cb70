/*
 * Cuts text without copying it: the pieces point into the caller's bytes, which must outlive them.
 */
#include "cli/line_chunks.h"

namespace homofon::cli {

std::vector<std::string_view> SplitIntoLineChunks(std::string_view bytes, std::size_t min_size) {
  std::vector<std::string_view> chunks;
  while (!bytes.empty()) {
    // With `min_size` 4 the search starts at index 3, so "abc\n" is already long enough.
    std::size_t end = bytes.find_first_of("\r\n", min_size == 0 ? 0 : min_size - 1);
    if (end == std::string_view::npos) {
      end = bytes.size();
    } else {
      ++end;
      if (bytes[end - 1] == '\r' && end < bytes.size() && bytes[end] == '\n') ++end;
    }
    chunks.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end);
  }
  return chunks;
}

}  // namespace homofon::cli
