// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/default_key.h"

#include "core/key/key_text.h"

namespace homofon::cli {

const std::string& DefaultKeyFingerprint() {
  // The build reads it from keys/default.key, whose text is the key text of
  // the key it makes; a test holds the two together.
  static const std::string fingerprint = HOMOFON_DEFAULT_KEY_FINGERPRINT;
  return fingerprint;
}

bool IsDefaultKey(const Key& key) { return KeyFingerprint(key) == DefaultKeyFingerprint(); }

}  // namespace homofon::cli
