// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/code_tables.h"

#include "core/key/string_library.h"

namespace homofon {

namespace {

// What the key's checks need beyond the table: the pair mark, and how far the
// identifiers that a code library holds reach, which tells an alphabet library
// from a code library.
LibraryFinding Finish(const StringLibrary& library) {
  LibraryFinding finding = library.Finding();
  if (!finding.Opened()) return finding;
  finding.pair_mark = library.LoadString(kPairMarkId);
  for (std::uint32_t id = kCodeCount; id >= 1; --id) {
    if (!library.LoadString(id).empty()) {
      finding.highest_table_id = id;
      break;
    }
  }
  return finding;
}

}  // namespace

LibraryFinding LoadAlphabet(const std::filesystem::path& directory, Alphabet& alphabet) {
  return LoadAlphabet(StringLibrary::Open(directory, kAlphabetLibraryName), alphabet);
}

LibraryFinding LoadCodeTable(const std::filesystem::path& directory, CodeTable& code_table) {
  return LoadCodeTable(StringLibrary::Open(directory, kCodeLibraryName), code_table);
}

LibraryFinding LoadAlphabet(const StringLibrary& library, Alphabet& alphabet) {
  for (int id = 1; id <= kSymbolRows; ++id) alphabet[id] = library.LoadString(id);
  return Finish(library);
}

LibraryFinding LoadCodeTable(const StringLibrary& library, CodeTable& code_table) {
  int row = 1;
  int column = 1;
  for (int id = 1; id <= kCodeCount; ++id) {
    code_table[row][column] = library.LoadString(id);
    if (++column == kCodeColumns + 1) {
      column = 1;
      ++row;
    }
  }
  return Finish(library);
}

}  // namespace homofon
