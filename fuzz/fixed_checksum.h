// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace homofon::fuzz {

// `bytes` with their last eight bytes made the checksum that both model files
// end with (FNV-1a of everything before it, little-endian). Bytes a fuzzer
// changes almost never keep a right checksum, and the parser would refuse
// them before reading a field; a hostile file has one that is right.
inline std::string WithChecksumFixed(std::string_view bytes) {
  std::string fixed(bytes);
  if (fixed.size() < 8) return fixed;
  std::uint64_t hash = 0xcbf29ce484222325;
  for (std::size_t i = 0; i < fixed.size() - 8; ++i) {
    hash ^= static_cast<unsigned char>(fixed[i]);
    hash *= 0x100000001b3;
  }
  for (int i = 0; i < 8; ++i) {
    fixed[fixed.size() - 8 + i] = static_cast<char>((hash >> (8 * i)) & 0xFF);
  }
  return fixed;
}

}  // namespace homofon::fuzz
