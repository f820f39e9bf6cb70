// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_support.h"
#include "core/key/key.h"
#include "core/key/key_check.h"
#include "core/key/key_store.h"

namespace homofon::cli {

// Whether encode, decode and show may use a key as it was read: a library
// that did not open, is damaged, looks swapped, belongs to another key than
// its partner or changed since it was written would turn a message into
// empty or wrong lines, so that is refused: each reason goes to standard
// error here, and the error (kKey) says "nothing done; " and the next step.
// Entries that are merely unsound get one warning line, and the key is used.
Expected<void> JudgeKeyForUse(const std::filesystem::path& directory, const KeyReading& reading);

// The next step that really helps with a key in `directory` that has
// `problems` (as CheckKeyReading lists them, not empty), in one line: a
// library that cannot be read is made readable, not replaced; half a pair is
// completed or replaced with --force; swapped libraries trade names; a
// missing pair is made anew. `from_check` leaves out the advice to run check.
std::string NextStep(const std::filesystem::path& directory,
                     const std::vector<KeyProblem>& problems, bool from_check);

// What a leftover of an interrupted keygen or build is and what to do with
// it, in one line that starts with its file name.
std::string LeftoverNote(const Leftover& leftover);

// How keygen and build write a key into `directory`: readable and writable
// by the owner only, existing libraries (which may hold the only copy of a
// secret key) replaced only with `force`, and on standard error why the
// writer waits and what it did with an interrupted writer's leftovers.
KeyWriteOptions ReportingKeyWrite(const std::filesystem::path& directory, bool force);

// The end of a keygen or build that wrote `key` into `home`, KeyHome of the
// key directory `directory`: "`what` written to HOME" (saying where the
// libraries in `directory` lead, when they are links) and the fingerprint on
// standard output, and, when it is the key that every user's window and
// homofon-cli read without --key, who may read it, on standard error.
void ReportKeyWritten(std::string_view what, const std::filesystem::path& directory,
                      const std::filesystem::path& home, const Key& key);

}  // namespace homofon::cli
