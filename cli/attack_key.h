// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "attack/input/cipher.h"
#include "core/error/error.h"

// A key that the attack found or is given, as people who solve ciphers swap
// and compare them: each cipher symbol with the plaintext symbol it stands
// for, both by name (a letter, "space" or "null"; for Homofon text a code
// and a symbol of the alphabet).
namespace homofon::cli {

struct KeyEntry {
  std::string symbol;
  std::string plain;
};

// The key of `reading` (by cipher symbol, a number of `plain_names`, or
// kNull) as a table of letters: a line for each plaintext symbol, in the
// order of `plain_names`, with its cipher symbols by falling count
// ("E: ^ I ~ @ Z F"), then one for the nulls when there are any. A name or
// symbol with white space, '"', '\', or ':' in it, or one that begins with
// '#', is written in double quotes, '"' and '\' escaped with '\'.
std::string KeyTable(const attack::Cipher& cipher, const std::vector<int>& reading,
                     const std::vector<std::string>& plain_names);

// The cipher symbols by plaintext symbol (`plain_names` order, then the
// nulls), each by falling count, as KeyTable lists them.
std::vector<std::vector<std::size_t>> SymbolsByPlain(const attack::Cipher& cipher,
                                                     const std::vector<int>& reading,
                                                     std::size_t plains);

// The name KeyTable and the report give the nulls.
inline constexpr std::string_view kNullName = "null";

// The key in `text`, named `name` in messages: a report of homofon-cli
// attack (its "key", or the first line of a file of them), or a table as
// KeyTable writes it (lines beginning with '#' and empty lines left out).
// The error (kInput) names the line that is not one.
Expected<std::vector<KeyEntry>> ParseKey(std::string_view text, const std::string& name);

}  // namespace homofon::cli
