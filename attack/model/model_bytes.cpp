// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/model/model_bytes.h"

namespace homofon::attack {

// Turns numbers and strings into the bytes of a model file and back. The writer appends to one
// string, building each field by shifts, so the bytes are the same whatever the machine's own byte
// order. The reader moves a position forward through a view and keeps one failure flag, so a
// caller can read several fields in a row and test Ok() once after them.
std::uint64_t ModelChecksum(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3;
  }
  return hash;
}

void ModelBytesWriter::U32(std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void ModelBytesWriter::U64(std::uint64_t value) {
  U32(static_cast<std::uint32_t>(value));
  U32(static_cast<std::uint32_t>(value >> 32));
}

void ModelBytesWriter::Varint(std::uint64_t value) {
  while (value >= 0x80) {
    // The high bit says that more bytes follow: 300 is written as 0xAC 0x02.
    out_.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out_.push_back(static_cast<char>(value));
}

void ModelBytesWriter::String(std::string_view bytes) {
  U32(static_cast<std::uint32_t>(bytes.size()));
  out_ += bytes;
}

std::string ModelBytesWriter::Finish() {
  // The checksum is computed before U64 appends it, so it covers what was written before it and
  // not itself.
  U64(ModelChecksum(out_));
  return std::move(out_);
}

bool ModelBytesReader::Have(std::size_t size) {
  // `at_` moves only after this check has passed, so it stays within the size and the subtraction
  // cannot wrap.
  if (!ok_ || bytes_.size() - at_ < size) ok_ = false;
  return ok_;
}

std::uint32_t ModelBytesReader::U32() {
  if (!Have(4)) return 0;
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
  }
  at_ += 4;
  return value;
}

std::uint64_t ModelBytesReader::U64() {
  // The low half is read in a statement of its own, because C++ does not fix the order in which
  // the operands of | are evaluated.
  const std::uint64_t low = U32();
  return low | (static_cast<std::uint64_t>(U32()) << 32);
}

std::uint64_t ModelBytesReader::Varint() {
  std::uint64_t value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (!Have(1)) return 0;
    const auto byte = static_cast<unsigned char>(bytes_[at_++]);
    value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return value;
  }
  ok_ = false;
  return 0;
}

std::string_view ModelBytesReader::String(std::size_t most) {
  const std::uint32_t size = U32();
  // Failing the reader here makes Take return nothing, even where the bytes are there.
  if (size > most) ok_ = false;
  return Take(size);
}

std::string_view ModelBytesReader::Take(std::size_t size) {
  if (!Have(size)) return {};
  const std::string_view piece = bytes_.substr(at_, size);
  at_ += size;
  return piece;
}

}  // namespace homofon::attack
