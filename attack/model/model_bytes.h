// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/error/error.h"

// The little-endian fields that model files are written in, for the
// container and the models' own sections alike.
namespace homofon::attack {

// FNV-1a, the checksum a model file ends with.
std::uint64_t ModelChecksum(std::string_view bytes);

// A table as the bytes a section holds.
inline std::string_view AsBytes(const std::vector<std::uint8_t>& table) {
  return {reinterpret_cast<const char*>(table.data()), table.size()};
}

// The error of a model file whose `what` is out of its bounds or does not
// agree with the rest ("is malformed (table sizes)").
inline Error Malformed(std::string_view what) {
  return {ErrorKind::kSystem, "is malformed (" + std::string(what) + ")", std::nullopt};
}

class ModelBytesWriter {
 public:
  void U32(std::uint32_t value);
  void U64(std::uint64_t value);
  // Seven bits a byte, the low ones first: most gaps between a table's own
  // entries fit in one.
  void Varint(std::uint64_t value);
  void String(std::string_view bytes);  // its size (u32), then its bytes
  void Bytes(std::string_view bytes) { out_ += bytes; }
  std::string& Out() { return out_; }
  // The bytes written and their checksum after them.
  std::string Finish();

 private:
  std::string out_;
};

// Reads fields from the front of the bytes; a read past the end, or a field
// out of its bounds, fails the reader for good, and what it reads then is 0
// or empty.
class ModelBytesReader {
 public:
  explicit ModelBytesReader(std::string_view bytes) : bytes_(bytes) {}

  bool Ok() const { return ok_; }
  void Fail() { ok_ = false; }
  bool AtEnd() const { return ok_ && at_ == bytes_.size(); }
  std::size_t Left() const { return bytes_.size() - at_; }

  std::uint32_t U32();
  std::uint64_t U64();
  // At most five bytes: no index of a table of 40^5 entries needs more, and
  // a longer run of continuation bytes is damage.
  std::uint64_t Varint();
  // A string of at most `most` bytes.
  std::string_view String(std::size_t most);
  std::string_view Take(std::size_t size);

 private:
  bool Have(std::size_t size);

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace homofon::attack
