// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/attack_key.h"

#include <algorithm>
#include <numeric>

#include "attack/search.h"
#include "cli/json.h"
#include "core/text/text.h"

namespace homofon::cli {

namespace {

// Turns a reading into a key table that people can edit, and turns such a table, or a JSON report,
// back into pairs of cipher symbol and plaintext name. Writing groups the symbols by plaintext
// symbol and quotes the tokens that the table's syntax would otherwise split or skip; reading
// undoes the same quoting, so the two sides must change together. ParseKey checks the encoding,
// then picks the JSON or the table parser by the first character that is not blank. Both parsers
// give the same entries, by name and not by number, and neither checks the names against a cipher
// or an alphabet.
bool NeedsQuotes(std::string_view token) {
  // A byte-order mark at the start of the table is an editor's, and is
  // passed over: a token that begins with one is quoted.
  if (token.empty() || token.front() == '#' || token.starts_with("\xEF\xBB\xBF")) return true;
  return std::any_of(token.begin(), token.end(),
                     [](char c) {
                       return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
                              c == '\f' || c == '"' || c == '\\' || c == ':';
                     }) ||
         token.find("\xC2\xA0") != std::string_view::npos;
}

// Writes a token so that ReadToken gives it back unchanged. Line breaks must be escaped, because
// ParseTable cuts the text at '\n' before it looks at quotes; other characters stand as they are
// inside the quotes.
std::string Token(std::string_view token) {
  if (!NeedsQuotes(token)) return std::string(token);
  std::string quoted = "\"";
  for (const char c : token) {
    switch (c) {
      case '"':
      case '\\':
        quoted += '\\';
        quoted += c;
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        quoted += c;
    }
  }
  return quoted + "\"";
}

// Leaves out '\n', which ends a line of the table. '\v', '\f' and the no-break space do not
// separate tokens either, though Token quotes them.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The next token of a table line from `at`: quoted or bare up to white
// space (and for a name, up to its ':'). False when a quote does not end.
bool ReadToken(std::string_view line, std::size_t& at, bool name, std::string& token) {
  token.clear();
  // Only a quote at the start opens a quoted token; one further in is an ordinary character of a
  // bare token.
  if (at < line.size() && line[at] == '"') {
    for (++at; at < line.size(); ++at) {
      const char c = line[at];
      if (c == '"') {
        ++at;
        return true;
      }
      // An escaped character other than n, r and t stands for itself, which covers \" and \\.
      if (c == '\\' && at + 1 < line.size()) {
        const char e = line[++at];
        token += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        continue;
      }
      token += c;
    }
    return false;
  }
  while (at < line.size() && !IsBlank(line[at]) && !(name && line[at] == ':')) token += line[at++];
  return true;
}

Expected<std::vector<KeyEntry>> ParseTable(std::string_view text, const std::string& name) {
  std::vector<KeyEntry> entries;
  std::size_t number = 0;
  // Runs once more when the text ends with a newline, on an empty line that is skipped. On the
  // last line `end` is the size, so `begin` passes it and the loop ends; an empty text gives no
  // entries and no error.
  for (std::size_t begin = 0; begin <= text.size();) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(begin, end - begin);
    begin = end + 1;
    ++number;
    const auto refused = [&](const std::string& why) {
      return Fail(ErrorKind::kInput,
                  name + ", line " + std::to_string(number) + ": " + why +
                      " (a key is a report of homofon-cli attack, or a table of lines "
                      "such as 'E: 12 47 9', as --key-table writes it)");
    };
    std::size_t at = 0;
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size() || line[at] == '#') continue;
    std::string plain;
    // Read as a name, the token stops at ':', so "E:12" and "E : 12" both give the name E. Symbols
    // are read without that stop and may hold a ':' unquoted.
    if (!ReadToken(line, at, true, plain)) return refused("a quote that does not end");
    if (at >= line.size() || line[at] != ':') return refused("no ':' after the letter");
    ++at;
    for (;;) {
      while (at < line.size() && IsBlank(line[at])) ++at;
      if (at == line.size()) break;
      std::string symbol;
      if (!ReadToken(line, at, false, symbol)) return refused("a quote that does not end");
      // A bare token has at least one character here, so only a quoted "" gets this far empty.
      if (symbol.empty()) return refused("an empty symbol");
      entries.push_back({symbol, plain});
    }
  }
  return entries;
}

Expected<std::vector<KeyEntry>> ParseReport(std::string_view text, const std::string& name) {
  Expected<JsonValue> report = ParseJson(text, true);
  if (!report) return Fail(ErrorKind::kInput, name + ": " + report.error().message);
  // A missing "key" and a missing or mistyped "symbols" end in the same refusal, so the loop below
  // can rely on an object.
  const JsonValue* key = report->Member("key");
  const JsonValue* symbols = key ? key->Member("symbols") : nullptr;
  if (!symbols || symbols->kind != JsonValue::Kind::kObject) {
    return Fail(ErrorKind::kInput,
                name +
                    ": a report without a key (\"key\": {\"symbols\": ...}); a report of a "
                    "file the attack could not read has none");
  }
  std::vector<KeyEntry> entries;
  // Only "letter" is used; the counts, and the report's own "letters" grouping, are ignored.
  for (const auto& [symbol, value] : symbols->members) {
    const JsonValue* plain = value.Member("letter");
    if (!plain || plain->kind != JsonValue::Kind::kString) {
      return Fail(ErrorKind::kInput,
                  name + ": the key's symbol " + JsonString(symbol) + " has no \"letter\"");
    }
    entries.push_back({symbol, plain->string});
  }
  return entries;
}

}  // namespace

std::vector<std::vector<std::size_t>> SymbolsByPlain(const attack::Cipher& cipher,
                                                     const std::vector<int>& reading,
                                                     std::size_t plains) {
  // The extra list at index `plains` takes the nulls. Numbers that are neither a null nor below
  // `plains` are dropped, so such a symbol appears in no list.
  std::vector<std::vector<std::size_t>> by_plain(plains + 1);
  for (std::size_t s = 0; s < cipher.symbols.size() && s < reading.size(); ++s) {
    const int plain = reading[s];
    if (plain == attack::kNull) {
      by_plain[plains].push_back(s);
    } else if (plain >= 0 && static_cast<std::size_t>(plain) < plains) {
      by_plain[static_cast<std::size_t>(plain)].push_back(s);
    }
  }
  for (std::vector<std::size_t>& symbols : by_plain) {
    // Stable, so symbols with equal counts keep the cipher's order and the output does not vary:
    // counts 5, 9, 5 give the order 1, 0, 2.
    std::stable_sort(symbols.begin(), symbols.end(), [&](std::size_t a, std::size_t b) {
      return cipher.counts[a] > cipher.counts[b];
    });
  }
  return by_plain;
}

std::string KeyTable(const attack::Cipher& cipher, const std::vector<int>& reading,
                     const std::vector<std::string>& plain_names) {
  const std::vector<std::vector<std::size_t>> by_plain =
      SymbolsByPlain(cipher, reading, plain_names.size());
  std::string table;
  for (std::size_t p = 0; p < by_plain.size(); ++p) {
    // The last list is that of the nulls and gets a line only if it has symbols; a letter without
    // symbols still gets its bare "E:".
    if (p == plain_names.size() && by_plain[p].empty()) break;
    table += Token(p < plain_names.size() ? plain_names[p] : std::string(kNullName)) + ":";
    for (const std::size_t symbol : by_plain[p]) table += " " + Token(cipher.symbols[symbol]);
    table += "\n";
  }
  return table;
}

Expected<std::vector<KeyEntry>> ParseKey(std::string_view text, const std::string& name) {
  if (!DecodeUtf8(text)) return Fail(ErrorKind::kInput, name + ": not valid UTF-8");
  // A byte-order mark that an editor put there.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::size_t first = 0;
  while (first < text.size() && (IsBlank(text[first]) || text[first] == '\n')) ++first;
  // The report is parsed from its brace on, but a table is passed on with its leading blank lines,
  // so that the line numbers in messages match the file.
  if (first < text.size() && text[first] == '{') return ParseReport(text.substr(first), name);
  return ParseTable(text, name);
}

}  // namespace homofon::cli
