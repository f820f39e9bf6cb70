// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace homofon {

// Who may read the libraries that keygen and build write, as --help says it.
// The words differ by platform: POSIX has a mode of our choosing, Windows the
// access rules that the directory passes on.
extern const char* const kLibraryAccess;

// For the key that every user's window reads (the one beside the installed
// programs), just written as `libraries`: who may read it and so use it, and
// how to let everyone there use it, in one line. A key that only its writer
// may read gives every other user's window empty lines, which they would not
// know why. Empty where the system leaves that to the folder's rules
// (Windows).
std::string SharedKeyReadersNote(std::span<const std::filesystem::path> libraries);

}  // namespace homofon
