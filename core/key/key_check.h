// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/key/key.h"

namespace homofon {

// What can make a key unsound: the window would load it without a word, but
// encode or decode it wrongly.
enum class KeyProblemKind {
  kLibraryMissing,
  kLibraryUnreadable,
  kLibraryMalformed,
  kLibraryDamaged,       // opened, but part of it is not well-formed
  kLibrariesSwapped,     // the alphabet holds codes and the codes only an alphabet
  kLibrariesOfTwoKeys,   // their pair marks differ: a mixed pair
  kChangedSinceWritten,  // both carry one mark, but the key read has another fingerprint
  kEmptyEntry,
  kSymbolNotOneCharacter,   // never matches an input character
  kSymbolInTwoRows,         // one character would encode with two codes
  kCodeNotThreeCharacters,  // never decodes: groups are three characters
  kCodeWithLineBreak,       // would split the encoded line
  kCodeUsedTwice,           // would decode to two symbols
  kEntryChangedByLibrary,   // a library would give it back otherwise (cut at a NUL)
  kByteOrderMark,           // U+FEFF, which a reader drops from the start of a text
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

// The problems of the libraries themselves, naming the files in `directory`
// and why: one for each library that did not open or is damaged; libraries
// that look swapped (the alphabet library holds strings where codes live and
// the code library none there); libraries whose pair marks say they belong to
// different keys (a library without a mark, made elsewhere, is taken as it
// is, unless its partner has one); libraries that carry one mark while the
// key read from them has another fingerprint, so that a string in them was
// changed after they were written. A key with any of these cannot be trusted
// to encode or decode a message. Empty when none.
std::vector<KeyProblem> CheckKeyFindings(const std::filesystem::path& directory,
                                         const KeyReading& reading);

// What is odd about the libraries in `directory` but leaves the key readable,
// one line each: an alphabet library that holds strings beyond the 94 it is
// read for, or a code library that holds none beyond them, either alone (a
// tool that made the key may well do so; only both together suggest a swap).
std::vector<std::string> NoteKeyFindings(const std::filesystem::path& directory,
                                         const KeyFindings& findings);

// Whether the key could be read whole: both libraries opened, neither
// damaged. Only then does the key read have a fingerprint worth showing.
bool ReadWhole(const KeyFindings& findings);

// The problems of the entries, in row order, those of the alphabet first. A
// problem of two entries is reported once, at the later entry, against the
// first entry that equals it.
std::vector<KeyProblem> CheckAlphabet(const Alphabet& alphabet);
std::vector<KeyProblem> CheckCodeTable(const CodeTable& code_table);
std::vector<KeyProblem> CheckKey(const Key& key);

// The entries that a library would not give back as they are (a library
// string ends before its first NUL and holds at most 255 characters), in row
// order, alphabet entry before codes. A key with none reads back from its
// libraries exactly as written, so its fingerprint and problems are the same
// before and after.
std::vector<KeyProblem> CheckKeyReadsBack(const Key& key);

// The problems of a key read from `directory`: those of its libraries, then
// those of the entries of each table whose library opened (a library that
// does not open would only add an empty-entry problem for every entry it
// fills).
std::vector<KeyProblem> CheckKeyReading(const std::filesystem::path& directory,
                                        const KeyReading& reading);

}  // namespace homofon
