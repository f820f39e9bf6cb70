// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

#include "cli/command_support.h"
#include "core/key/key.h"

namespace homofon::cli {

// Writes the two libraries of `key` into `directory` (made when missing),
// readable and writable by the owner only, as one pair. Existing libraries
// may hold the only copy of a secret key, so they are replaced only with
// `force`; otherwise nothing is written. Reports on standard error and
// answers kKeyProblem when it writes nothing.
ExitStatus WriteKey(const std::filesystem::path& directory, const Key& key, bool force);

}  // namespace homofon::cli
