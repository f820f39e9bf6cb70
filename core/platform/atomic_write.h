// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace homofon::platform {

// Makes `file` hold exactly `bytes`, atomically: the bytes go to a new
// temporary file in the same directory, which is flushed to the disk and then
// moved over `file`. Anyone opening `file` sees the old contents or the whole
// new ones, never a part; on failure `file` is untouched and no temporary
// file is left. Throws std::system_error on failure.
//
// On POSIX the file gets `permissions`. On Windows it gets the access rules
// that the directory passes on to new files (for a directory in the user's
// profile: the user's own), and `permissions` are not applied.
void WriteFileAtomically(const std::filesystem::path& file, std::span<const std::uint8_t> bytes,
                         std::filesystem::perms permissions);

}  // namespace homofon::platform
