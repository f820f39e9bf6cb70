// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/key/key.h"
#include "core/text/text.h"

namespace homofon {

// Key text: UTF-8, one line per symbol row in row order,
// "symbol TAB code TAB code TAB code", with the escapes \t \n \r \\ and \0.
struct KeyParseResult {
  Key key;
  bool ok = true;
  std::size_t error_line = 0;  // 1-based, when !ok
  std::string error;           // what is wrong with that line, in words
};

KeyParseResult ParseKeyText(std::string_view utf8);
std::string FormatKeyText(const Key& key);

// One entry as key text writes it: tab, line feed, carriage return, NUL and
// the backslash escaped, everything else as it is.
Text EscapeKeyEntry(TextView entry);

// The first 16 hexadecimal digits of the SHA-256 of the key text: enough for
// two people to see that they hold the same key without showing it.
std::string KeyFingerprint(const Key& key);

}  // namespace homofon
