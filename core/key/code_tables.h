// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/key/string_library.h"
#include "core/text/text.h"

namespace homofon {

inline constexpr int kSymbolRows = 94;
inline constexpr int kCodeColumns = 3;
inline constexpr int kCodeCount = kSymbolRows * kCodeColumns;  // 282

inline constexpr std::string_view kAlphabetLibraryName = "AlfabetDLL.dll";
inline constexpr std::string_view kCodeLibraryName = "ListaKodowDL.dll";

// Entry r (1 to 94) is the symbol of symbol row r; entry 0 is never used.
using Alphabet = std::array<Text, kSymbolRows + 1>;
// Row r, column c (1 to 94, 1 to 3) is a code of symbol row r; row 0 and
// column 0 are never used.
using CodeTable = std::array<std::array<Text, kCodeColumns + 1>, kSymbolRows + 1>;

// The string that both libraries of a pair written here hold: the key's
// fingerprint, far above the identifiers that the loaders read, so it changes
// nothing for any reader of the key.
inline constexpr std::uint32_t kPairMarkId = 60000;

// String identifier of a code in the code library: 3 (r - 1) + c.
constexpr int CodeIdentifier(int row, int column) { return kCodeColumns * (row - 1) + column; }

// Reads strings 1 to 94 of the alphabet library in `directory` into entries 1
// to 94, opening the library once. Every entry is overwritten, with the empty
// string where the library or the string is missing, so nothing of an earlier
// load survives. Returns what opening the library found, with its pair mark
// and the highest of identifiers 1 to 282 that holds a string.
LibraryFinding LoadAlphabet(const std::filesystem::path& directory, Alphabet& alphabet);
// Reads strings 1 to 282 of the code library in `directory` row by row into
// rows 1 to 94, with the same rules.
LibraryFinding LoadCodeTable(const std::filesystem::path& directory, CodeTable& code_table);

// The same, from a library that is already open.
LibraryFinding LoadAlphabet(const StringLibrary& library, Alphabet& alphabet);
LibraryFinding LoadCodeTable(const StringLibrary& library, CodeTable& code_table);

}  // namespace homofon
