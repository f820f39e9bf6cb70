/*
 * Fills the alphabet and the code table from two string libraries in one directory, whose string
 * ids run from 1 without a gap.
 */
#include "core/code_tables.h"

#include "core/string_library.h"

namespace homofon {

void LoadAlphabet(const std::filesystem::path& directory, Alphabet& alphabet) {
  const StringLibrary library = StringLibrary::Open(directory, kAlphabetLibraryName);
  for (int id = 1; id <= kSymbolRows; ++id) alphabet[id] = library.LoadString(id);
}

void LoadCodeTable(const std::filesystem::path& directory, CodeTable& code_table) {
  const StringLibrary library = StringLibrary::Open(directory, kCodeLibraryName);
  int row = 1;
  int column = 1;
  for (int id = 1; id <= kCodeCount; ++id) {
    code_table[row][column] = library.LoadString(id);
    // Ids run along a row first: with three columns, id 4 lands in row 2, column 1.
    if (++column == kCodeColumns + 1) {
      column = 1;
      ++row;
    }
  }
}

}  // namespace homofon
