// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/key/key_text.h"
#include "core/key/sha256.h"
#include "core/key/string_library.h"

namespace homofon {
namespace {

// Field 0 is the symbol and fields 1 to kCodeColumns are its codes, so a field number past 0 is
// also the code's column.
constexpr std::size_t kFieldCount = 1 + kCodeColumns;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string FieldName(std::size_t field) {
  return field == 0 ? std::string("the symbol") : "code " + std::to_string(field);
}

// The escapes of key text, both ways: the character and the letter after the
// backslash that stands for it.
struct Escape {
  char32_t character;
  char32_t letter;
};
constexpr Escape kEscapes[] = {
    {U'\t', U't'}, {U'\n', U'n'}, {U'\r', U'r'}, {U'\0', U'0'}, {U'\\', U'\\'},
};

// Undoes the escapes of one field, or says why it cannot.
std::optional<Text> Unescape(TextView field, std::size_t field_index, std::string& error) {
  Text out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != U'\\') {
      out.push_back(field[i]);
      continue;
    }
    // Checked before the index moves on, so the read of the next character stays inside the field.
    if (i + 1 == field.size()) {
      error = "a lone backslash ends " + FieldName(field_index) + " (write \\\\ for a backslash)";
      return std::nullopt;
    }
    // Moving past the letter consumes the pair as a whole: two backslashes and a t give one
    // backslash and a plain t, not a backslash and a tab.
    const char32_t letter = field[++i];
    const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                      [letter](const Escape& e) { return e.letter == letter; });
    if (escape == std::end(kEscapes)) {
      error = "unknown escape \\" + EncodeUtf8(field.substr(i, 1)) + " in " +
              FieldName(field_index) + " (known: \\t \\n \\r \\\\ \\0)";
      return std::nullopt;
    }
    out.push_back(escape->character);
  }
  // The limit applies to the unescaped entry, so 255 tabs, written as 510 characters, still fit.
  if (out.size() > kMaxStringLength) {
    error = FieldName(field_index) + " is " + std::to_string(out.size()) +
            " characters long; an entry holds at most " + std::to_string(kMaxStringLength);
    return std::nullopt;
  }
  return out;
}

// Parses one line (without its line break) into row `row` of the key.
bool ParseRow(std::string_view line, std::size_t line_offset, int row, Key& key,
              std::string& error) {
  const Expected<Text> decoded = DecodeUtf8(line);
  if (!decoded) {
    // The decoder counts from the start of this line; adding the line's own offset gives a
    // position in the whole text, with any byte order mark counted.
    error = "invalid UTF-8 at byte offset " + std::to_string(line_offset + *decoded.error().where);
    return false;
  }
  const Text& text = *decoded;
  // ParseKeyText has already taken one carriage return off the end, so a CRLF line break does not
  // end up here.
  if (text.find(U'\r') != Text::npos) {
    error = "a carriage return inside the line (write \\r for one in an entry)";
    return false;
  }
  // The views point into `decoded`, which must outlive them. Splitting comes before unescaping, so
  // a tab written as an escape stays inside its entry.
  std::vector<TextView> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = text.find(U'\t', start);
    // For the last field `tab` is npos, and substr clamps the oversized length to the end of the
    // line. An empty line therefore yields one empty field.
    fields.emplace_back(TextView(text).substr(start, tab - start));
    if (tab == Text::npos) break;
    start = tab + 1;
  }
  if (fields.size() != kFieldCount) {
    error = std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
            " instead of 4: a line holds the symbol and its three codes, separated by tabs";
    return false;
  }
  // A bad field leaves the row partly filled; ParseKeyText then returns the error instead of the
  // key.
  for (std::size_t f = 0; f < kFieldCount; ++f) {
    std::optional<Text> entry = Unescape(fields[f], f, error);
    if (!entry) return false;
    if (f == 0) {
      key.alphabet[row] = std::move(*entry);
    } else {
      key.code_table[row][f] = std::move(*entry);
    }
  }
  return true;
}

tl::unexpected<Error> Failure(std::size_t line, std::string error) {
  return Fail(ErrorKind::kInput, std::move(error), line);
}

}  // namespace

Expected<Key> ParseKeyText(std::string_view utf8) {
  Key key;
  // Editors on Windows like to start UTF-8 files with a byte order mark; it is
  // not part of the first symbol.
  std::size_t offset = utf8.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  // Counts finished rows. Key rows start at 1, so the line being read fills row `rows + 1`.
  int rows = 0;
  // A line feed byte never occurs inside a multi-byte UTF-8 sequence, so lines
  // can be cut before decoding, and a decoding error lands on its own line.
  while (offset < utf8.size()) {
    const std::size_t line_number = static_cast<std::size_t>(rows) + 1;
    // Reached only while bytes remain, so a line feed after the last row is accepted but a further
    // blank line is not.
    if (rows == kSymbolRows) {
      return Failure(line_number, "too many lines: a key has exactly 94, one per symbol row");
    }
    // A last line without a line feed ends at the end of the text; `end + 1` then lies past the
    // size and stops the loop.
    const std::size_t end = std::min(utf8.find('\n', offset), utf8.size());
    std::string_view line = utf8.substr(offset, end - offset);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::string error;
    if (!ParseRow(line, offset, rows + 1, key, error)) {
      return Failure(line_number, std::move(error));
    }
    ++rows;
    offset = end + 1;
  }
  if (rows < kSymbolRows) {
    return Failure(
        static_cast<std::size_t>(rows) + 1,
        "too few lines: " + std::to_string(rows) + " rows where a key has 94, one per symbol row");
  }
  return key;
}

// Searches the table that Unescape uses, but by character, so the two undo each other.
Text EscapeKeyEntry(TextView entry) {
  Text escaped;
  for (const char32_t c : entry) {
    const auto* escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                      [c](const Escape& e) { return e.character == c; });
    if (escape == std::end(kEscapes)) {
      escaped.push_back(c);
    } else {
      escaped += {U'\\', escape->letter};
    }
  }
  return escaped;
}

// The hash covers the formatted key, not the text it was parsed from, so a byte order mark or CRLF
// line breaks in that text do not change the fingerprint.
std::string KeyFingerprint(const Key& key) { return Sha256Hex(FormatKeyText(key)).substr(0, 16); }

// Entries are escaped first, so the only raw tabs and line feeds are separators and ParseKeyText
// can split the result again. The last row ends with a line feed too, and an empty entry still
// keeps its tab.
std::string FormatKeyText(const Key& key) {
  std::string out;
  for (int row = 1; row <= kSymbolRows; ++row) {
    out += EncodeUtf8(EscapeKeyEntry(key.alphabet[row]));
    for (int column = 1; column <= kCodeColumns; ++column) {
      out.push_back('\t');
      out += EncodeUtf8(EscapeKeyEntry(key.code_table[row][column]));
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace homofon
