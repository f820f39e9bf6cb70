// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/key/code_tables.h"
#include "core/key/string_library.h"

namespace homofon {

// A whole key: the alphabet and its codes, row by row.
struct Key {
  Alphabet alphabet;
  CodeTable code_table;
};

// What reading the key's two libraries found, one finding for each.
struct KeyFindings {
  LibraryFinding alphabet;
  LibraryFinding code_table;

  bool BothOpened() const { return alphabet.Opened() && code_table.Opened(); }
};

// A key as read from its libraries, with what the reading found: whoever
// reports on a key reports on exactly the bytes that were used.
struct KeyReading {
  Key key;
  KeyFindings findings;
};

// Reads the key as "Koduj" reads it: the two libraries in `directory`, each
// opened once. A library that does not open leaves its table empty. A writer
// puts a new pair in place one library after the other, so a reading that
// finds the pair halfway (marks of two keys, or one library of a marked pair
// missing) is read again a few times within a fraction of a second: the
// reader sees the old key or the new one, and a pair that stays mixed is
// given back as found. Readers need no more than read access to the
// directory: an installed key is read by users who may not write there.
KeyReading ReadKey(const std::filesystem::path& directory);

// Called after every reading of the pair by ReadKey, before it decides
// whether to read again. Tests change the directory there; empty in normal
// runs.
void SetKeyReadHook(std::function<void()> hook);

}  // namespace homofon
