#include "core/key.h"
#include "core/pe/pe_writer.h"

namespace homofon {

Key ReadKeyLibraries(const std::filesystem::path& directory) {
  Key key;
  LoadAlphabet(directory, key.alphabet);
  LoadCodeTable(directory, key.code_table);
  return key;
}

void WriteKeyLibraries(const std::filesystem::path& directory, const Key& key,
                       std::filesystem::perms permissions) {
  // An empty entry reads back as empty whether it is written or not, so only
  // the filled ones go into the libraries.
  StringTable alphabet;
  StringTable codes;
  for (int row = 1; row <= kSymbolRows; ++row) {
    if (!key.alphabet[row].empty()) alphabet.emplace(row, key.alphabet[row]);
    for (int column = 1; column <= kCodeColumns; ++column) {
      const Text& code = key.code_table[row][column];
      if (!code.empty()) codes.emplace(CodeIdentifier(row, column), code);
    }
  }
  WriteStringLibrary(directory / kAlphabetLibraryName, alphabet, permissions);
  WriteStringLibrary(directory / kCodeLibraryName, codes, permissions);
}

}  // namespace homofon
