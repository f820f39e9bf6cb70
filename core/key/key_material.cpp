// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/key_material.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "core/text/line_list.h"

namespace homofon {

namespace {

// Supplies the material of a key: fixed or parsed alphabets, checked code characters, and the
// random table of codes drawn from those characters. Both parsers decode UTF-8 first, then refuse
// input at the first rule it breaks, with the reason in words, and share the helpers here that
// find a repeated character and make it visible. Drawing checks nothing itself, so its characters
// should have passed ParseCodeChars first. No state is kept between calls.
constexpr char32_t kByteOrderMark = U'\uFEFF';
// Readers, homofon-cli among them, drop U+FEFF from the start of a text.
constexpr const char* kByteOrderMarkWhy =
    "U+FEFF, which is dropped as a byte-order mark from the start of a text";

// A character for an error line; invisible ones by their code point.
std::string Show(char32_t c) {
  // Covers the space and the control ranges, so a repeated space is reported as U+0020 instead of
  // a blank between quotes.
  if (c <= U' ' || (c >= 0x7f && c < 0xa0) || c == kByteOrderMark) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
  }
  return "\"" + EncodeUtf8(TextView(&c, 1)) + "\"";
}

// The first character that comes twice, as an error naming both positions
// (counted from 1), or nothing.
std::string FindRepeat(TextView characters) {
  // Holds the 1-based position of each character's first appearance; emplace leaves an existing
  // entry alone, so for "aXbX" the error names characters 2 and 4.
  std::map<char32_t, std::size_t> first_position;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const auto [first, inserted] = first_position.emplace(characters[i], i + 1);
    if (!inserted) {
      return Show(characters[i]) + " is there twice, as characters " +
             std::to_string(first->second) + " and " + std::to_string(i + 1);
    }
  }
  return {};
}

}  // namespace

Text DefaultAlphabetSymbols() {
  // The count must come to 94: 1 space, 10 digits, 52 Latin letters, 18 Polish letters and 13
  // marks. The order fixes each symbol's row, so moving one changes the key.
  return U" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
         U"\u0105\u0107\u0119\u0142\u0144\u00F3\u015B\u017A\u017C"
         U"\u0104\u0106\u0118\u0141\u0143\u00D3\u015A\u0179\u017B"
         U".,;:!?-()\"'/@";
}

Alphabet DefaultAlphabet() {
  const Text symbols = DefaultAlphabetSymbols();
  Alphabet alphabet;
  // at() throws if the string has fewer symbols than rows.
  for (int row = 1; row <= kSymbolRows; ++row) alphabet[row] = Text(1, symbols.at(row - 1));
  return alphabet;
}

Alphabet AsciiAlphabet() {
  Alphabet alphabet;
  // Row 1 gives '!' (0x21) and row 94 gives 0x21 + 93 = 0x7E, '~'.
  for (int row = 1; row <= kSymbolRows; ++row) alphabet[row] = Text(1, U'!' + (row - 1));
  return alphabet;
}

Expected<Alphabet> ParseAlphabetFile(std::string_view utf8) {
  const Expected<Text> decoded = DecodeUtf8(utf8);
  if (!decoded) {
    return Fail(ErrorKind::kInput,
                "not valid UTF-8 at byte offset " + std::to_string(*decoded.error().where),
                decoded.error().where);
  }
  Text symbols;
  for (std::size_t i = 0; i < decoded->size(); ++i) {
    const char32_t c = (*decoded)[i];
    // Only a mark at the very start of the file is skipped; one after a leading line break has i =
    // 1, is kept as a symbol and refused below.
    if (IsLineBreak(c) || (i == 0 && c == kByteOrderMark)) continue;
    symbols.push_back(c);
  }
  if (const std::size_t nul = symbols.find(U'\0'); nul != Text::npos) {
    return Fail(ErrorKind::kInput, "symbol " + std::to_string(nul + 1) +
                                       " (line breaks not counted) is U+0000, a NUL, which ends "
                                       "a library string: the library could not hold it");
  }
  if (const std::size_t mark = symbols.find(kByteOrderMark); mark != Text::npos) {
    return Fail(ErrorKind::kInput, "symbol " + std::to_string(mark + 1) +
                                       " (line breaks not counted) is " + kByteOrderMarkWhy);
  }
  // Runs before the count, so 95 symbols with one doubled are reported as a repeat, which tells
  // the user which one to remove.
  if (const std::string repeat = FindRepeat(symbols); !repeat.empty()) {
    return Fail(ErrorKind::kInput, "the symbol " + repeat + " (line breaks not counted)");
  }
  if (symbols.size() != static_cast<std::size_t>(kSymbolRows)) {
    return Fail(ErrorKind::kInput,
                "it holds " + std::to_string(symbols.size()) +
                    " symbols (line breaks not counted); an alphabet needs exactly " +
                    std::to_string(kSymbolRows));
  }
  Alphabet alphabet;
  for (int row = 1; row <= kSymbolRows; ++row) alphabet[row] = Text(1, symbols[row - 1]);
  return alphabet;
}

Expected<Text> ParseCodeChars(std::string_view utf8) {
  Expected<Text> decoded = DecodeUtf8(utf8);
  if (!decoded) {
    return Fail(ErrorKind::kInput,
                "not valid UTF-8 at byte offset " + std::to_string(*decoded.error().where),
                decoded.error().where);
  }
  const Text& characters = *decoded;
  for (const char32_t c : characters) {
    // Unlike in an alphabet file, a line break is refused here, not skipped, even at the very end
    // of the input.
    if (IsLineBreak(c)) {
      return Fail(ErrorKind::kInput, "a line break would split the encoded lines");
    }
    if (c == kByteOrderMark) {
      return Fail(ErrorKind::kInput,
                  std::string(kByteOrderMarkWhy) + ", shifting every group after it");
    }
    if (c == U'\0') {
      return Fail(ErrorKind::kInput,
                  "U+0000, a NUL, ends a library string: the codes that hold it would be cut");
    }
  }
  if (const std::string repeat = FindRepeat(characters); !repeat.empty()) {
    return Fail(ErrorKind::kInput, repeat);
  }
  // The cube counts distinct codes only because repeats were refused above. 6 characters give 216,
  // too few for 282; 7 give 343. Empty input gives 0 and fails here too.
  const std::uint64_t n = characters.size();
  if (n * n * n < static_cast<std::uint64_t>(kCodeCount)) {
    return Fail(ErrorKind::kInput, std::to_string(n) + " characters make only " +
                                       std::to_string(n * n * n) + " codes of three; a key needs " +
                                       std::to_string(kCodeCount) +
                                       " distinct codes, so at least 7 characters");
  }
  return decoded;
}

CodeTable DrawCodeTable(TextView characters, SystemRandom& random) {
  return DrawCodeTable(characters, [&random](std::uint32_t bound) { return random.Below(bound); });
}

CodeTable DrawCodeTable(TextView characters,
                        const std::function<std::uint32_t(std::uint32_t)>& below) {
  const auto count = static_cast<std::uint32_t>(characters.size());
  CodeTable code_table;
  // Every code accepted so far, across all rows and columns, since a code used twice would decode
  // to two symbols.
  std::set<Text> drawn;
  for (int row = 1; row <= kSymbolRows; ++row) {
    for (int column = 1; column <= kCodeColumns; ++column) {
      Text code;
      // Ends only if the characters can form at least 282 distinct codes. With 7 characters the
      // last entry still has 343 - 281 = 62 free codes. A duplicate is redrawn whole, which keeps
      // the free codes equally likely.
      do {
        code.clear();
        for (int i = 0; i < 3; ++i) code.push_back(characters[below(count)]);
      } while (!drawn.insert(code).second);
      code_table[row][column] = code;
    }
  }
  return code_table;
}

}  // namespace homofon
