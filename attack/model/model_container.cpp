// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/model/model_container.h"

#include <algorithm>

#include "attack/model/model_bytes.h"
#include "core/text/text.h"

namespace homofon::attack {

namespace {

// Writes a model as one run of fields and reads it back, refusing whatever is out of bounds. The
// layout is the magic, the version, the head, the sections and a checksum over all of these.
// ReadVersion, ReadHeadFields and ReadModelFile take the fields in the order WriteModelFile puts
// them, so a change on one side needs the same on the other. ReadModelHead stops after the head
// and does not look at the checksum. After a full read, ExpectNames belongs before FigureValue and
// SectionBytes, which answer a missing name with 0 or nothing.
constexpr std::size_t kMaxCodeBytes = 15;
constexpr std::size_t kMaxNameBytes = 64;
// A text model's full table has R^3 entries with R = C + 2, so 254 characters bring it to 256^3 =
// 16,777,216 bytes.
constexpr std::size_t kMaxAlphabet = 254;
// Bounds the figures and the sections, each on its own.
constexpr std::size_t kMaxNamed = 16;
constexpr std::size_t kMaxFieldNameBytes = 32;

// What the two formats before this one began with: their files are told to
// be rebuilt rather than called foreign.
constexpr std::string_view kEarlierMagics[] = {"HOMOFON-LM-1\n", "HOMOFON-LETTERS\n"};

Error OtherVersion(const std::string& which) {
  return {ErrorKind::kSystem,
          "was made by another version of Homofon (" + which + "; this one reads version " +
              std::to_string(kModelVersion) +
              "): rebuild it with this version, or reinstall Homofon for the models it ships",
          std::nullopt};
}

// Surrogates are refused because they are halves of a UTF-16 pair and no characters by themselves.
bool ValidCharacter(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

bool ValidCode(std::string_view code) {
  // The first character must be a small letter: "pl" and "pt-br" pass, "PL", "-pl" and "2a" do
  // not.
  if (code.empty() || code.size() > kMaxCodeBytes || code[0] < 'a' || code[0] > 'z') return false;
  return std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

bool ValidName(std::string_view name) {
  // The limit counts UTF-8 bytes, so a name with letters outside ASCII may hold fewer than 64
  // characters.
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  const Expected<Text> text = DecodeUtf8(name);
  // Refuses control characters, both those below the space and those from 0x7F to 0x9F.
  return text && std::none_of(text->begin(), text->end(),
                              [](char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); });
}

bool ValidFieldName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxFieldNameBytes &&
         std::all_of(name.begin(), name.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
         });
}

// A letter is a character that text holds between words: not a space, a
// control character or a surrogate.
bool ValidLetter(char32_t c) { return ValidCharacter(c) && c > 0x20 && !(c >= 0x7F && c < 0xA0); }

// Reads the head's fields after the version; `in` is left at the sections.
Expected<ModelHead> ReadHeadFields(ModelBytesReader& in) {
  ModelHead head;
  const std::uint32_t kind = in.U32();
  // A failed read gives 0, which the range check below would report as a wrong kind; testing the
  // reader first names the real cause.
  if (!in.Ok()) return tl::unexpected(Malformed("cut short"));
  if (kind < 1 || kind > 3) return tl::unexpected(Malformed("its kind"));
  head.kind = static_cast<ModelKind>(kind);
  head.language.code = std::string(in.String(kMaxCodeBytes));
  if (!in.Ok() || !ValidCode(head.language.code)) {
    return tl::unexpected(Malformed("the language's code"));
  }
  head.language.name = std::string(in.String(kMaxNameBytes));
  if (!in.Ok() || !ValidName(head.language.name)) {
    return tl::unexpected(Malformed("the language's name"));
  }

  const std::uint32_t letters = in.U32();
  // A text model may have a single letter, while the letter models need two.
  const std::uint32_t fewest = head.kind == ModelKind::kHomofonText ? 1 : 2;
  if (!in.Ok() || letters < fewest || letters > kMaxLanguageLetters) {
    return tl::unexpected(Malformed("letter count"));
  }
  // Sizes the bounds above keep small: nothing is made that the file's bytes
  // have to justify.
  head.language.letters.reserve(letters);
  for (std::uint32_t i = 0; i < letters; ++i) {
    CasePair pair;
    pair.capital = in.U32();
    pair.small = in.U32();
    // A letter twice would score as two; either case of one letter standing
    // for another would fold text to the wrong letter.
    const bool fresh = std::none_of(head.language.letters.begin(), head.language.letters.end(),
                                    [&](const CasePair& p) {
                                      // Only earlier pairs are compared, so a letter without case
                                      // may give the same character twice. After (A, a), the pair
                                      // (B, a) is refused because its small letter is already
                                      // taken.
                                      return p.capital == pair.capital || p.capital == pair.small ||
                                             p.small == pair.capital || p.small == pair.small;
                                    });
    if (!in.Ok() || !ValidLetter(pair.capital) || !ValidLetter(pair.small) || !fresh) {
      return tl::unexpected(Malformed("its letters"));
    }
    head.language.letters.push_back(pair);
  }

  const std::uint32_t characters = in.U32();
  const bool text_kind = head.kind == ModelKind::kHomofonText;
  // The letter models write this field too, but as 0, since their alphabet follows from their
  // letters.
  if (!in.Ok() || (text_kind && (characters == 0 || characters > kMaxAlphabet)) ||
      (!text_kind && characters != 0)) {
    return tl::unexpected(Malformed("alphabet size"));
  }
  head.alphabet.reserve(characters);
  for (std::uint32_t i = 0; i < characters; ++i) {
    const char32_t c = in.U32();
    // One that is no character is never met; one twice would score as two.
    const bool fresh =
        std::find(head.alphabet.begin(), head.alphabet.end(), c) == head.alphabet.end();
    // Wider than the test for letters: a space may stand in the alphabet. The test for 0 also
    // catches what a failed read returns.
    if (!in.Ok() || c == 0 || !ValidCharacter(c) || !fresh) {
      return tl::unexpected(Malformed("its alphabet"));
    }
    head.alphabet.push_back(c);
  }

  const std::uint32_t figures = in.U32();
  if (!in.Ok() || figures > kMaxNamed) return tl::unexpected(Malformed("figure count"));
  head.figures.reserve(figures);
  for (std::uint32_t i = 0; i < figures; ++i) {
    const std::string_view name = in.String(kMaxFieldNameBytes);
    const std::uint64_t value = in.U64();
    // Both fields are read before either is judged; if one failed, the Ok() below refuses the
    // pair.
    const bool fresh = std::none_of(head.figures.begin(), head.figures.end(),
                                    [&](const ModelFigure& f) { return f.name == name; });
    if (!in.Ok() || !ValidFieldName(name) || !fresh) {
      return tl::unexpected(Malformed("its figures"));
    }
    head.figures.push_back({std::string(name), value});
  }
  return head;
}

// Checks the magic and the version at the front of `bytes`, and leaves `in`
// after them.
Expected<void> ReadVersion(std::string_view bytes, ModelBytesReader& in) {
  // The prefix is compared on the bytes themselves, before `in` moves. A file shorter than the
  // magic is therefore called foreign, not cut short.
  if (!bytes.starts_with(kModelMagic)) {
    for (const std::string_view earlier : kEarlierMagics) {
      if (bytes.starts_with(earlier)) return tl::unexpected(OtherVersion("an earlier format"));
    }
    return Fail(ErrorKind::kSystem, "is not a model of Homofon's");
  }
  in.Take(kModelMagic.size());
  const std::uint32_t version = in.U32();
  if (!in.Ok()) return Fail(ErrorKind::kSystem, "is cut short");
  // Only an exact match is read, so a newer version is turned away like an older one.
  if (version != kModelVersion) {
    return tl::unexpected(OtherVersion("version " + std::to_string(version)));
  }
  return {};
}

}  // namespace

// Checks nothing itself: the contents must already keep the bounds that ReadHeadFields and
// ReadModelFile hold them to, or the file will be refused when it is read.
std::string WriteModelFile(const ModelContents& contents) {
  const ModelHead& head = contents.head;
  ModelBytesWriter out;
  out.Bytes(kModelMagic);
  out.U32(kModelVersion);
  out.U32(static_cast<std::uint32_t>(head.kind));
  out.String(head.language.code);
  out.String(head.language.name);
  out.U32(static_cast<std::uint32_t>(head.language.letters.size()));
  for (const CasePair& pair : head.language.letters) {
    out.U32(pair.capital);
    out.U32(pair.small);
  }
  out.U32(static_cast<std::uint32_t>(head.alphabet.size()));
  for (const char32_t c : head.alphabet) out.U32(c);
  out.U32(static_cast<std::uint32_t>(head.figures.size()));
  for (const ModelFigure& figure : head.figures) {
    out.String(figure.name);
    out.U64(figure.value);
  }
  out.U32(static_cast<std::uint32_t>(contents.sections.size()));
  for (const ModelSection& section : contents.sections) {
    out.String(section.name);
    // The size goes before the bytes and takes eight bytes, not the four that String uses, so a
    // section is not held to 32 bits.
    out.U64(section.bytes.size());
    out.Bytes(section.bytes);
  }
  return out.Finish();
}

Expected<ModelContents> ReadModelFile(std::string_view bytes) {
  ModelBytesReader in(bytes);
  // The version comes before the checksum, so a file of another version gets the advice to rebuild
  // it and is not called damaged.
  if (Expected<void> version = ReadVersion(bytes, in); !version) {
    return tl::unexpected(version.error());
  }
  // Four bytes of version and eight of checksum: with fewer, the last eight bytes would overlap
  // the version or the magic.
  if (bytes.size() < kModelMagic.size() + 4 + 8) return Fail(ErrorKind::kSystem, "is cut short");
  const std::string_view body = bytes.substr(0, bytes.size() - 8);
  ModelBytesReader tail(bytes.substr(body.size()));
  if (tail.U64() != ModelChecksum(body)) {
    return Fail(ErrorKind::kSystem, "is damaged or cut short (its checksum does not match)");
  }

  // Every size is checked against its bound and against the bytes that are
  // there before anything of that size is made: a file forged with a right
  // checksum must cost no more memory to refuse than its own few fields.
  ModelBytesReader fields(body);
  // Starts again on `body`, which ends before the checksum, so that no field can run into it. The
  // magic and version were checked above and are only skipped here.
  fields.Take(kModelMagic.size() + 4);
  ModelContents contents;
  Expected<ModelHead> head = ReadHeadFields(fields);
  if (!head) return tl::unexpected(head.error());
  contents.head = std::move(*head);
  const std::uint32_t sections = fields.U32();
  if (!fields.Ok() || sections > kMaxNamed) {
    return tl::unexpected(Malformed("section count"));
  }
  contents.sections.reserve(sections);
  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::string_view name = fields.String(kMaxFieldNameBytes);
    const std::uint64_t size = fields.U64();
    // Compared as 64 bits before the cast below, so a huge size cannot shrink to a small one where
    // size_t is narrower.
    const bool fits = fields.Ok() && size <= fields.Left();
    const std::string_view section = fits ? fields.Take(static_cast<std::size_t>(size)) : "";
    const bool fresh = std::none_of(contents.sections.begin(), contents.sections.end(),
                                    [&](const ModelSection& s) { return s.name == name; });
    if (!fits || !fields.Ok() || !ValidFieldName(name) || !fresh) {
      return tl::unexpected(Malformed("its sections"));
    }
    contents.sections.push_back({std::string(name), section});
  }
  // The sections must fill the body exactly; bytes left over mean that the sizes and the file
  // disagree.
  if (!fields.AtEnd()) return tl::unexpected(Malformed("bytes after its sections"));
  return contents;
}

// Takes just the start of a file, provided it holds the whole head; a head that is cut off fails
// as malformed. With no checksum tested, a file whose head reads well may still be refused by
// ReadModelFile.
Expected<ModelHead> ReadModelHead(std::string_view first_bytes) {
  ModelBytesReader in(first_bytes);
  if (Expected<void> version = ReadVersion(first_bytes, in); !version) {
    return tl::unexpected(version.error());
  }
  return ReadHeadFields(in);
}

std::uint64_t FigureValue(const ModelHead& head, std::string_view name) {
  for (const ModelFigure& figure : head.figures) {
    if (figure.name == name) return figure.value;
  }
  // A missing figure looks the same as one that is 0, so callers that must tell them apart run
  // ExpectNames first, as ParseLetterModel does.
  return 0;
}

std::string_view SectionBytes(const ModelContents& contents, std::string_view name) {
  for (const ModelSection& section : contents.sections) {
    if (section.name == name) return section.bytes;
  }
  return {};
}

Expected<void> ExpectNames(const ModelContents& contents,
                           std::initializer_list<std::string_view> figures,
                           std::initializer_list<std::string_view> sections) {
  const auto check = [](const auto& held, std::initializer_list<std::string_view> wanted,
                        const char* what) -> Expected<void> {
    std::size_t i = 0;
    for (const std::string_view name : wanted) {
      // Names must come in the wanted order, not merely be present: if "counts" is wanted first
      // and the file starts with "back-off-costs", the error is that there is no section 'counts'.
      if (i >= held.size() || held[i].name != name) {
        return tl::unexpected(
            Malformed("no " + std::string(what) + " '" + std::string(name) + "'"));
      }
      ++i;
    }
    // All the wanted names matched, so held[i] is the first one too many.
    if (i < held.size()) {
      return tl::unexpected(Malformed("a " + std::string(what) + " '" + held[i].name +
                                      "' that this kind of model does not hold"));
    }
    return {};
  };
  if (Expected<void> held = check(contents.head.figures, figures, "figure"); !held) return held;
  return check(contents.sections, sections, "section");
}

bool IsLanguageCode(std::string_view code) { return ValidCode(code); }

// Keeps the order of the pairs. ParseLetterModel numbers its letters by this list, and LetterIndex
// returns a pair's position as the letter's number, so the two must agree.
std::vector<char32_t> Capitals(const LanguageFacts& language) {
  std::vector<char32_t> capitals;
  for (const CasePair& pair : language.letters) capitals.push_back(pair.capital);
  return capitals;
}

}  // namespace homofon::attack
