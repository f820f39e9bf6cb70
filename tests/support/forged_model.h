// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Model files as a hostile maker would write them: a field changed and the
// checksum made right again, so that the reader is held to its fields and
// not saved by the checksum. The checksum (FNV-1a over every byte before it,
// little-endian) is computed here, not borrowed from the reader.
namespace homofon::testing {

inline std::uint64_t Fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3;
  }
  return hash;
}

// `bytes` with its body changed by `change` and a checksum that matches it.
inline std::string Forged(std::string bytes, const std::function<void(std::string&)>& change) {
  bytes.resize(bytes.size() - 8);
  change(bytes);
  const std::uint64_t sum = Fnv1a(bytes);
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>((sum >> (8 * i)) & 0xFF));
  return bytes;
}

inline void PutU32At(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void PutU64At(std::string& bytes, std::size_t at, std::uint64_t value) {
  PutU32At(bytes, at, static_cast<std::uint32_t>(value));
  PutU32At(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}

// Where the u64 after the named figure or section's name stands (its value,
// or its size), found by the name: every name is written once, after its
// u32 length.
inline std::size_t AfterName(std::string_view bytes, std::string_view name) {
  std::string key(4, '\0');
  for (int i = 0; i < 4; ++i) key[i] = static_cast<char>((name.size() >> (8 * i)) & 0xFF);
  key += name;
  return bytes.find(key) + key.size();
}

}  // namespace homofon::testing
