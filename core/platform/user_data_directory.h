// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace homofon {

// The folder that holds what this user keeps for Homofon, such as the models
// they built: $XDG_DATA_HOME/homofon (by default ~/.local/share/homofon) on
// Linux, the user's application-data folder's Homofon on Windows. It need not
// exist. Empty when the system cannot say (no home, or a relative
// XDG_DATA_HOME, which is ignored as every program of the desktop ignores
// it, and no home either). Unlike the key's directory it is the user's own by design: only
// models are looked for there, and a model is data that its reader checks.
std::filesystem::path UserDataDirectory();

}  // namespace homofon
