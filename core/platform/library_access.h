// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace homofon {

// Who may read the libraries that keygen and build write, as --help says it.
// The words differ by platform: POSIX has a mode of our choosing, Windows the
// access rules that the directory passes on.
extern const char* const kLibraryAccess;

}  // namespace homofon
