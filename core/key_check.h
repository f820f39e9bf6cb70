#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/key.h"

namespace homofon {

// What can make a key unsound: the window would load it without a word, but
// encode or decode it wrongly.
enum class KeyProblemKind {
  kLibraryMissing,
  kLibraryUnreadable,
  kLibraryMalformed,
  kEmptyEntry,
  kSymbolNotOneCharacter,   // never matches an input character
  kSymbolInTwoRows,         // one character would encode with two codes
  kCodeNotThreeCharacters,  // never decodes: groups are three characters
  kCodeWithLineBreak,       // would split the encoded line
  kCodeUsedTwice,           // would decode to two symbols
};

// Where a problem sits: row 1 to 94 and column 1 to 3 of the code table, or
// column 0 for the row's Alphabet entry. A problem of two entries names both,
// the earlier one first; a library problem names neither.
struct KeyEntry {
  int row = 0;
  int column = 0;
};

struct KeyProblem {
  KeyProblemKind kind;
  KeyEntry entry;
  KeyEntry other_entry;
  std::string description;  // one line, in words, naming the rows and columns
};

// The problems of the libraries themselves: one per library in `directory`
// that does not open. Empty when both open.
std::vector<KeyProblem> CheckKeyLibraries(const std::filesystem::path& directory);

// The problems of the entries, in row order, those of the alphabet first. A
// problem of two entries is reported once, at the later entry, against the
// first entry that equals it.
std::vector<KeyProblem> CheckAlphabet(const Alphabet& alphabet);
std::vector<KeyProblem> CheckCodeTable(const CodeTable& code_table);
std::vector<KeyProblem> CheckKey(const Key& key);

// The key in `directory` read as the window would read it, and its problems:
// those of the libraries, then those of the entries of each table whose
// library opened (a library that does not open would only add an empty-entry
// problem for every entry it fills).
struct KeyDirectoryCheck {
  Key key;
  std::vector<KeyProblem> problems;
};
KeyDirectoryCheck CheckKeyDirectory(const std::filesystem::path& directory);

}  // namespace homofon
