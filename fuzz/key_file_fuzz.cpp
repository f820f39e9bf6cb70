// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the key file that attack --start and --fix-from read:
// a report (JSON) or a table of letters. Whatever the parser takes, the
// writers give back: each string of a JSON document, written by JsonString,
// reads back the same; the key of a table, written as a table again, reads
// back the same pairs of symbol and letter.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "attack/input/cipher.h"
#include "cli/attack_key.h"
#include "cli/json.h"

namespace {

using homofon::cli::JsonValue;

void CheckStrings(const JsonValue& value) {
  const auto same = [](const std::string& text) {
    const auto read = homofon::cli::ParseJson(homofon::cli::JsonString(text));
    if (!read || read->kind != JsonValue::Kind::kString || read->string != text) std::abort();
  };
  if (value.kind == JsonValue::Kind::kString) same(value.string);
  for (const JsonValue& item : value.items) CheckStrings(item);
  for (const auto& [name, member] : value.members) {
    same(name);
    CheckStrings(member);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto json = homofon::cli::ParseJson(bytes)) CheckStrings(*json);

  const auto key = homofon::cli::ParseKey(bytes, "key");
  if (!key || bytes.find('{') != std::string_view::npos) return 0;
  // The key as a reading of a cipher of its symbols, each named once.
  homofon::attack::Cipher cipher;
  std::vector<std::string> names;
  std::map<std::string, int> name_number;
  std::vector<int> reading;
  std::set<std::pair<std::string, std::string>> pairs;
  std::set<std::string> seen;
  for (const homofon::cli::KeyEntry& entry : *key) {
    if (!seen.insert(entry.symbol).second) continue;
    const auto [found, added] = name_number.try_emplace(entry.plain, names.size());
    if (added) names.push_back(entry.plain);
    cipher.symbols.push_back(entry.symbol);
    cipher.counts.push_back(1);
    reading.push_back(found->second);
    pairs.emplace(entry.symbol, entry.plain);
  }
  const auto again = homofon::cli::ParseKey(homofon::cli::KeyTable(cipher, reading, names), "key");
  if (!again) std::abort();
  std::set<std::pair<std::string, std::string>> read;
  for (const homofon::cli::KeyEntry& entry : *again) read.emplace(entry.symbol, entry.plain);
  if (read != pairs) std::abort();
  return 0;
}
