// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace homofon {

// The directory that holds the running program's real file, symlinks resolved.
// The key libraries are looked for there and nowhere else: never in the
// current directory, never on a path taken from the environment. Empty when
// the system cannot say (the file was removed, /proc is not mounted): the key
// readers take an empty directory as one that holds no libraries.
std::filesystem::path ProgramDirectory();

}  // namespace homofon
