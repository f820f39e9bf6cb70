#pragma once

#include <filesystem>

namespace homofon::cli {

// The window reads a library that does not open as an empty key and says
// nothing; the command line says so instead, one line per library, and
// answers whether both open.
bool LibrariesOpen(const std::filesystem::path& directory);

}  // namespace homofon::cli
