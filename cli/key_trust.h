#pragma once

#include <filesystem>

#include "cli/command_support.h"
#include "core/key.h"

namespace homofon::cli {

// Whether encode, decode and show may use a key as it was read: a library
// that did not open, is damaged, looks swapped or belongs to another key
// than its partner would turn a message into empty or wrong lines, so that
// is refused (each reason on standard error, with the next step; kKeyProblem).
// Entries that are merely unsound get one warning line and kOk.
ExitStatus JudgeKeyForUse(const std::filesystem::path& directory, const KeyReading& reading);

}  // namespace homofon::cli
