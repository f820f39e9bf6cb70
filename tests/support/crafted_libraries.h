// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "core/key/key.h"
#include "core/pe/pe_writer.h"
#include "tests/support/library_file.h"

namespace homofon::testing {

// Writes the pair of `key` into `directory` as another tool might make it, or
// as someone might change it afterwards: `mark` is the pair mark both
// libraries carry (none, as other tools write them, or a given one: the
// fingerprint of another key, say); `alphabet_extras` are spare strings in
// the alphabet library beyond the 94 it is read for; the code library holds
// identifiers 1 to `last_code_id` only.
inline void WriteCraftedPair(const std::filesystem::path& directory, const Key& key,
                             const std::optional<std::string>& mark = std::nullopt,
                             const std::map<std::uint32_t, std::string>& alphabet_extras = {},
                             std::uint32_t last_code_id = kCodeCount) {
  StringTable alphabet;
  StringTable codes;
  for (int row = 1; row <= kSymbolRows; ++row) {
    alphabet.emplace(row, key.alphabet[row]);
    for (int column = 1; column <= kCodeColumns; ++column) {
      const auto id = static_cast<std::uint32_t>(CodeIdentifier(row, column));
      if (id <= last_code_id) codes.emplace(id, key.code_table[row][column]);
    }
  }
  for (const auto& [id, text] : alphabet_extras) alphabet[id] = DecodeUtf8(text).value();
  if (mark) {
    const Text mark_text = DecodeUtf8(*mark).value();
    alphabet.emplace(kPairMarkId, mark_text);
    codes.emplace(kPairMarkId, mark_text);
  }
  const auto permissions = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
  std::filesystem::create_directories(directory);
  WriteLibraryFile(directory / kAlphabetLibraryName, alphabet, permissions);
  WriteLibraryFile(directory / kCodeLibraryName, codes, permissions);
}

}  // namespace homofon::testing
