/*
 * Hashes the key's text form, so keys with equal text share a fingerprint.
 */
#include "cli/key_fingerprint.h"

#include "core/sha256.h"

namespace homofon::cli {

std::string KeyFingerprint(const Key& key) { return Sha256Hex(FormatKeyText(key)).substr(0, 16); }

}  // namespace homofon::cli
