// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "core/key/key.h"

namespace homofon::cli {

// The fingerprint of the key that comes with Homofon (keys/default.key),
// taken from its text when the program is built.
const std::string& DefaultKeyFingerprint();

// Whether `key` is the one that comes with Homofon: public, since every copy
// of the program holds it, so it keeps nothing secret.
bool IsDefaultKey(const Key& key);

// What encode says, once, when it is about to use that key.
inline constexpr const char* kDefaultKeyWarning =
    "warning: this is the default key, which comes with every copy of Homofon, so anyone can "
    "read what it encodes; make a key of your own with homofon-cli keygen --key DIR, then "
    "encode and decode with --key DIR (--quiet says nothing of this)";

}  // namespace homofon::cli
