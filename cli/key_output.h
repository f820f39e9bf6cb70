#pragma once

#include <filesystem>

#include "cli/exit_status.h"
#include "core/key.h"

namespace homofon::cli {

// Writes the two libraries of `key` into `directory` (made when missing),
// readable and writable by the owner only, each through a temporary file and
// a rename. Existing libraries may hold the only copy of a secret key, so
// they are replaced only with `force`; otherwise nothing is written. Reports
// on standard error and answers kKeyProblem when it writes nothing.
ExitStatus WriteKey(const std::filesystem::path& directory, const Key& key, bool force);

}  // namespace homofon::cli
