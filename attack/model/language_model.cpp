// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/model/language_model.h"

#include <algorithm>
#include <cstring>

namespace homofon::attack {

namespace {

constexpr std::string_view kMagic = "HOMOFON-LM-1\n";
constexpr std::uint32_t kMaxCharacters = 254;
constexpr std::uint32_t kMaxClasses = 64;
constexpr std::uint32_t kMaxLanguageBytes = 15;

std::uint64_t Checksum(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325;  // FNV-1a
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3;
  }
  return hash;
}

void PutU32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, std::uint64_t value) {
  PutU32(out, static_cast<std::uint32_t>(value));
  PutU32(out, static_cast<std::uint32_t>(value >> 32));
}

void PutBytes(std::string& out, const std::vector<std::uint8_t>& bytes) {
  PutU32(out, static_cast<std::uint32_t>(bytes.size()));
  out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Reads fields from the front of the bytes; a read past the end fails the
// reader for good.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool Ok() const { return ok_; }
  std::uint32_t U32() {
    if (!Have(4)) return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    }
    at_ += 4;
    return value;
  }
  std::string_view Take(std::size_t size) {
    if (!Have(size)) return {};
    const std::string_view piece = bytes_.substr(at_, size);
    at_ += size;
    return piece;
  }
  // A table of `expected` bytes, after its size.
  std::string_view Table(std::size_t expected) {
    if (U32() != expected) ok_ = false;
    return Take(expected);
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  bool Have(std::size_t size) {
    if (!ok_ || bytes_.size() - at_ < size) ok_ = false;
    return ok_;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace

std::string SerializeModel(const LanguageModel& model) {
  std::string out(kMagic);
  PutU32(out, static_cast<std::uint32_t>(model.language.size()));
  out += model.language;
  PutU32(out, static_cast<std::uint32_t>(model.characters.size()));
  for (const char32_t c : model.characters) PutU32(out, c);
  PutU32(out, model.class_count);
  PutBytes(out, model.class_of);
  for (const std::uint32_t count : model.counts) PutU32(out, count);
  PutU32(out, model.training_characters);
  PutU32(out, model.expected_folded_cost);
  PutU32(out, model.expected_full_cost);
  PutBytes(out, model.folded_costs);
  PutBytes(out, model.full_costs);
  PutU64(out, Checksum(out));
  return out;
}

Expected<LanguageModel> ParseModel(std::string_view bytes) {
  if (!bytes.starts_with(kMagic)) {
    return Fail(ErrorKind::kSystem, "not a language model of this program");
  }
  if (bytes.size() < kMagic.size() + 8) {
    return Fail(ErrorKind::kSystem, "cut short");
  }
  const std::string_view body = bytes.substr(0, bytes.size() - 8);
  Reader tail(bytes.substr(body.size()));
  const std::uint64_t low = tail.U32();
  const std::uint64_t stored = low | (static_cast<std::uint64_t>(tail.U32()) << 32);
  if (stored != Checksum(body)) {
    return Fail(ErrorKind::kSystem, "damaged or cut short (its checksum does not match)");
  }

  // Every size is checked against its bound and the bytes that are there
  // before anything of that size is made.
  Reader in(body.substr(kMagic.size()));
  LanguageModel model;
  const std::uint32_t language_size = in.U32();
  if (language_size == 0 || language_size > kMaxLanguageBytes) {
    return Fail(ErrorKind::kSystem, "malformed (language)");
  }
  model.language = std::string(in.Take(language_size));
  const std::uint32_t character_count = in.U32();
  if (!in.Ok() || character_count == 0 || character_count > kMaxCharacters) {
    return Fail(ErrorKind::kSystem, "malformed (character count)");
  }
  for (std::uint32_t i = 0; i < character_count; ++i) model.characters.push_back(in.U32());
  if (!in.Ok()) return Fail(ErrorKind::kSystem, "malformed (table sizes)");
  for (std::uint32_t i = 0; i < character_count; ++i) {
    const char32_t c = model.characters[i];
    // A character twice would score as two; one that is no character is
    // never met.
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ||
        std::find(model.characters.begin(), model.characters.begin() + i, c) !=
            model.characters.begin() + i) {
      return Fail(ErrorKind::kSystem, "malformed (its characters)");
    }
  }
  const std::size_t radix = model.Radix();
  model.class_count = in.U32();
  if (!in.Ok() || model.class_count == 0 || model.class_count > kMaxClasses) {
    return Fail(ErrorKind::kSystem, "malformed (class count)");
  }
  const std::string_view class_of = in.Table(radix);
  for (std::size_t i = 0; i < radix && in.Ok(); ++i) model.counts.push_back(in.U32());
  model.training_characters = in.U32();
  model.expected_folded_cost = in.U32();
  model.expected_full_cost = in.U32();
  const std::size_t k = model.class_count;
  const std::string_view folded_costs = in.Table(k * k * k * k);
  const std::string_view full_costs = in.Table(radix * radix * radix);
  if (!in.Ok() || !in.AtEnd()) {
    return Fail(ErrorKind::kSystem, "malformed (table sizes)");
  }
  for (const char c : class_of) {
    if (static_cast<unsigned char>(c) >= model.class_count) {
      return Fail(ErrorKind::kSystem, "malformed (a class out of range)");
    }
  }
  model.class_of.assign(class_of.begin(), class_of.end());
  model.folded_costs.assign(folded_costs.begin(), folded_costs.end());
  model.full_costs.assign(full_costs.begin(), full_costs.end());
  return model;
}

std::string ModelFileName(std::string_view language) {
  return "language-" + std::string(language) + ".model";
}

}  // namespace homofon::attack
