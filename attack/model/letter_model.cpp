// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/model/letter_model.h"

#include <algorithm>
#include <limits>

namespace homofon::attack {

namespace {

constexpr std::string_view kMagic = "HOMOFON-LETTERS\n";
constexpr std::uint32_t kVersion = 2;
// Polish letters and the space are 36; a few more leave room for another
// language without letting a file ask for tables past 40^5 = 102 MB.
constexpr std::uint32_t kMaxLetters = 40;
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

void PutVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

// Reads fields from the front of the bytes; a read past the end, or a field
// out of its bounds, fails the reader for good.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool Ok() const { return ok_; }
  void Fail() { ok_ = false; }
  bool AtEnd() const { return at_ == bytes_.size(); }
  std::size_t Left() const { return bytes_.size() - at_; }

  std::uint32_t U32() {
    if (!Have(4)) return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
    }
    at_ += 4;
    return value;
  }
  std::uint64_t U64() {
    const std::uint64_t low = U32();
    return low | (static_cast<std::uint64_t>(U32()) << 32);
  }
  // At most five bytes: no gap between two entries of a table of 40^5 needs
  // more, and a longer run of continuation bytes is damage.
  std::uint64_t Varint() {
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
  std::string_view Take(std::size_t size) {
    if (!Have(size)) return {};
    const std::string_view piece = bytes_.substr(at_, size);
    at_ += size;
    return piece;
  }

 private:
  bool Have(std::size_t size) {
    if (!ok_ || bytes_.size() - at_ < size) ok_ = false;
    return ok_;
  }

  std::string_view bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

std::size_t Power(std::size_t base, int exponent) {
  std::size_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= base;
  return result;
}

// The dense table the back-off gives: entry a b c d e is the cost of e after
// b c d plus the penalty of a b c d, capped at 255. Built a context's L bytes
// at a time and appended, so that the 60 M bytes of Polish with the space are
// written once, not zeroed first: the first touch of the pages is most of the
// time it takes.
std::vector<std::uint8_t> BackOffTable(std::size_t letters, const std::vector<std::uint8_t>& lower,
                                       const std::vector<std::uint8_t>& penalties) {
  const std::size_t contexts = Power(letters, 4);
  const std::size_t lower_contexts = contexts / letters;
  std::vector<std::uint8_t> costs;
  costs.reserve(contexts * letters);
  std::uint8_t row[kMaxLetters];
  for (std::size_t context = 0; context < contexts; ++context) {
    const std::uint8_t* from = lower.data() + (context % lower_contexts) * letters;
    const std::uint8_t penalty = penalties[context];
    for (std::size_t e = 0; e < letters; ++e) {
      // A saturating add: a sum that wraps is smaller than either term.
      const auto sum = static_cast<std::uint8_t>(from[e] + penalty);
      row[e] = sum < penalty ? 255 : sum;
    }
    costs.insert(costs.end(), row, row + letters);
  }
  return costs;
}

// Walks the gaps between the `own` entries that the back-off does not give,
// calling `entry(i, index)` for each in turn, and says whether they are
// sound: each index inside a table of `entries`, and the last gap ending
// where the costs begin. Walked once to check, before the table is made, and
// once to fill it, so that no list of the indexes is kept between.
template <class Entry>
bool ForEachOwnEntry(std::string_view gaps, std::uint32_t own, std::size_t entries,
                     const Entry& entry) {
  Reader in(gaps);
  std::uint64_t next = 0;
  for (std::uint32_t i = 0; i < own; ++i) {
    const std::uint64_t index = next + in.Varint();
    if (!in.Ok() || index >= entries) return false;
    entry(i, static_cast<std::size_t>(index));
    next = index + 1;
  }
  return in.AtEnd();
}

bool ValidLetter(char32_t c) { return c >= U' ' && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

}  // namespace

int LetterIndex(const LetterModel& model, char32_t c) {
  char32_t upper = c;
  if (c >= U'a' && c <= U'z') {
    upper = c - 32;
  } else {
    switch (c) {
      case U'ą':
        upper = U'Ą';
        break;
      case U'ć':
        upper = U'Ć';
        break;
      case U'ę':
        upper = U'Ę';
        break;
      case U'ł':
        upper = U'Ł';
        break;
      case U'ń':
        upper = U'Ń';
        break;
      case U'ó':
        upper = U'Ó';
        break;
      case U'ś':
        upper = U'Ś';
        break;
      case U'ź':
        upper = U'Ź';
        break;
      case U'ż':
        upper = U'Ż';
        break;
      default:
        break;
    }
  }
  const auto found = std::find(model.letters.begin(), model.letters.end(), upper);
  return found == model.letters.end() ? -1 : static_cast<int>(found - model.letters.begin());
}

std::string SerializeLetterModel(const LetterModel& model) {
  const std::size_t letters = model.LetterCount();
  const std::size_t contexts = Power(letters, 4);
  std::vector<std::uint8_t> lower = model.back_off_costs;
  std::vector<std::uint8_t> penalties = model.back_off_penalties;
  if (lower.size() != contexts || penalties.size() != contexts) {
    // No back-off given: the cheapest entry of each b c d e, no penalty. Every
    // entry still round-trips; the file is only larger.
    lower.assign(contexts, 255);
    for (std::size_t i = 0; i < model.costs.size(); ++i) {
      std::uint8_t& low = lower[i % contexts];
      low = std::min(low, model.costs[i]);
    }
    penalties.assign(contexts, 0);
  }

  std::string out(kMagic);
  PutU32(out, kVersion);
  PutU32(out, static_cast<std::uint32_t>(model.language.size()));
  out += model.language;
  PutU32(out, model.plain == PlainForm::kLettersAndSpace ? 1 : 0);
  PutU32(out, static_cast<std::uint32_t>(letters));
  for (const char32_t c : model.letters) PutU32(out, c);
  for (std::size_t i = 0; i < letters; ++i)
    PutU64(out, i < model.counts.size() ? model.counts[i] : 0);
  PutU32(out, model.expected_cost);
  out.append(lower.begin(), lower.end());
  out.append(penalties.begin(), penalties.end());
  // A model without a coarse table of its own starts the search on its
  // back-off.
  const std::vector<std::uint8_t>& coarse =
      model.coarse_costs.size() == contexts ? model.coarse_costs : lower;
  out.append(coarse.begin(), coarse.end());

  // The entries the back-off does not give, as gaps between their indexes
  // (most are a few bytes apart, one byte each), then their costs.
  const std::vector<std::uint8_t> backed_off = BackOffTable(letters, lower, penalties);
  std::string gaps;
  std::string own_costs;
  std::uint64_t next = 0;
  for (std::size_t i = 0; i < model.costs.size() && i < backed_off.size(); ++i) {
    if (model.costs[i] == backed_off[i]) continue;
    PutVarint(gaps, i - next);
    own_costs.push_back(static_cast<char>(model.costs[i]));
    next = i + 1;
  }
  PutU32(out, static_cast<std::uint32_t>(own_costs.size()));
  out += gaps;
  out += own_costs;
  PutU64(out, Checksum(out));
  return out;
}

Expected<LetterModel> ParseLetterModel(std::string_view bytes) {
  if (!bytes.starts_with(kMagic)) {
    return Fail(ErrorKind::kSystem, "not a letter model of this program");
  }
  if (bytes.size() < kMagic.size() + 4 + 8) return Fail(ErrorKind::kSystem, "cut short");
  Reader head(bytes.substr(kMagic.size()));
  const std::uint32_t version = head.U32();
  if (version != kVersion) {
    return Fail(ErrorKind::kSystem, "of another version (" + std::to_string(version) +
                                        ", this program reads " + std::to_string(kVersion) + ")");
  }
  const std::string_view body = bytes.substr(0, bytes.size() - 8);
  Reader tail(bytes.substr(body.size()));
  if (tail.U64() != Checksum(body)) {
    return Fail(ErrorKind::kSystem, "damaged or cut short (its checksum does not match)");
  }

  // Every field is checked against the bytes that are there before anything
  // of the size it names is made: a file forged with a right checksum must
  // cost no more memory to refuse than its own size.
  Reader in(body.substr(kMagic.size() + 4));
  LetterModel model;
  const std::uint32_t language_size = in.U32();
  if (language_size == 0 || language_size > kMaxLanguageBytes) in.Fail();
  model.language = std::string(in.Take(language_size));
  const std::uint32_t plain = in.U32();
  if (!in.Ok() || plain > 1) return Fail(ErrorKind::kSystem, "malformed (language or form)");
  model.plain = plain == 1 ? PlainForm::kLettersAndSpace : PlainForm::kLetters;
  const std::uint32_t letters = in.U32();
  if (!in.Ok() || letters < 2 || letters > kMaxLetters) {
    return Fail(ErrorKind::kSystem, "malformed (letter count)");
  }
  for (std::uint32_t i = 0; i < letters; ++i) model.letters.push_back(in.U32());
  for (std::uint32_t i = 0; i < letters; ++i) {
    const char32_t c = model.letters[i];
    const bool space_here = model.plain == PlainForm::kLettersAndSpace && i + 1 == letters;
    if (!ValidLetter(c) || (c == U' ') != space_here ||
        std::count(model.letters.begin(), model.letters.end(), c) != 1) {
      return Fail(ErrorKind::kSystem, "malformed (its letters)");
    }
  }
  for (std::uint32_t i = 0; i < letters; ++i) model.counts.push_back(in.U64());
  model.expected_cost = in.U32();
  const std::size_t contexts = Power(letters, 4);
  const std::size_t entries = contexts * letters;
  const std::string_view lower = in.Take(contexts);
  const std::string_view penalties = in.Take(contexts);
  const std::string_view coarse = in.Take(contexts);
  const std::uint32_t own = in.U32();
  const std::string_view rest = in.Take(in.Left());
  // Each own cost takes a byte of gap at least and a byte of cost.
  if (!in.Ok() || own > entries || own > rest.size() / 2) {
    return Fail(ErrorKind::kSystem, "malformed (table sizes)");
  }
  const std::string_view gaps = rest.substr(0, rest.size() - own);
  const std::string_view own_costs = rest.substr(gaps.size());
  if (!ForEachOwnEntry(gaps, own, entries, [](std::size_t, std::size_t) {})) {
    return Fail(ErrorKind::kSystem, "malformed (its costs)");
  }

  model.back_off_costs.assign(lower.begin(), lower.end());
  model.back_off_penalties.assign(penalties.begin(), penalties.end());
  model.coarse_costs.assign(coarse.begin(), coarse.end());
  model.costs = BackOffTable(letters, model.back_off_costs, model.back_off_penalties);
  ForEachOwnEntry(gaps, own, entries, [&](std::size_t i, std::size_t index) {
    model.costs[index] = static_cast<std::uint8_t>(own_costs[i]);
  });
  return model;
}

std::string LetterModelFileName(std::string_view language, PlainForm plain) {
  return std::string(plain == PlainForm::kLettersAndSpace ? "letters-space-" : "letters-") +
         std::string(language) + ".model";
}

}  // namespace homofon::attack
