// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/error/error.h"
#include "core/key/key.h"
#include "core/text/text.h"

namespace homofon {

// Key text: UTF-8, one line per symbol row in row order,
// "symbol TAB code TAB code TAB code", with the escapes \t \n \r \\ and \0.
// Text that is not a key is an error (kInput) whose `where` is the 1-based
// line at fault and whose message says what is wrong with that line.
Expected<Key> ParseKeyText(std::string_view utf8);
std::string FormatKeyText(const Key& key);

// One entry as key text writes it: tab, line feed, carriage return, NUL and
// the backslash escaped, everything else as it is.
Text EscapeKeyEntry(TextView entry);

// The first 16 hexadecimal digits of the SHA-256 of the key text: enough for
// two people to see that they hold the same key without showing it.
std::string KeyFingerprint(const Key& key);

}  // namespace homofon
