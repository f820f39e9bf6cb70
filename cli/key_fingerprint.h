#pragma once

#include <string>

#include "core/key.h"

namespace homofon::cli {

// The first 16 hexadecimal digits of the SHA-256 of the key text: enough for
// two people to see that they hold the same key without showing it.
std::string KeyFingerprint(const Key& key);

}  // namespace homofon::cli
