#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/code_tables.h"

namespace homofon {

// A whole key: the alphabet and its codes, row by row.
struct Key {
  Alphabet alphabet;
  CodeTable code_table;
};

// Key text: UTF-8, one line per symbol row in row order,
// "symbol TAB code TAB code TAB code", with the escapes \t \n \r \\ and \0.
struct KeyParseResult {
  Key key;
  bool ok = true;
  std::size_t error_line = 0;  // 1-based, when !ok
  std::string error;           // what is wrong with that line, in words
};

KeyParseResult ParseKeyText(std::string_view utf8);
std::string FormatKeyText(const Key& key);

// Reads the key as the window would: the two libraries in `directory`.
Key ReadKeyLibraries(const std::filesystem::path& directory);

// Writes "AlfabetDLL.dll" and "ListaKodowDL.dll" into `directory`, each
// atomically, with the given permissions. Throws std::system_error on failure.
void WriteKeyLibraries(const std::filesystem::path& directory, const Key& key,
                       std::filesystem::perms permissions);

}  // namespace homofon
