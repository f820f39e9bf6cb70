// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace homofon {

// A path named by UTF-8 text (a command-line argument, a name in a message)
// and back. On POSIX the bytes are the name as it is; on Windows they are
// decoded as UTF-8, never through the locale's code page, so that a
// directory such as "Żółw — klucz" is the same directory on both.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace homofon
