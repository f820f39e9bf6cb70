// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

namespace homofon::platform {

// The running program's own file, as the operating system knows it, with
// every symbolic link (and on Windows every junction) resolved; an empty path
// when it cannot be found. Never derived from argv[0], the current directory
// or the environment.
std::filesystem::path ProgramFile();

}  // namespace homofon::platform
