/*
 * Looks for faults in a key and reports each as a KeyProblem with its place and a one-line
 * description. CheckAlphabet and CheckCodeTable walk their tables in row order, remembering where
 * each entry first appeared so that a repeat can name both places. CheckKey joins the two for a
 * key in memory. CheckKeyDirectory reads the key from its libraries, puts the library problems
 * first and checks only the tables whose library opens. Finding a problem does not stop a check,
 * so one call gathers them all.
 */
#include "core/key_check.h"

#include <cstdio>
#include <map>
#include <string_view>

#include "core/string_library.h"

namespace homofon {

namespace {

// An entry as a person can read it in one line: control characters and line
// breaks escaped as in key text, so a stray tab or CR is visible.
std::string Quote(TextView entry) {
  std::string quoted = "\"";
  for (const char32_t c : entry) {
    switch (c) {
      case U'\t':
        quoted += "\\t";
        break;
      case U'\n':
        quoted += "\\n";
        break;
      case U'\r':
        quoted += "\\r";
        break;
      case U'\0':
        quoted += "\\0";
        break;
      case U'\\':
        quoted += "\\\\";
        break;
      // Key text leaves this character alone; it is escaped here because the result stands between
      // quotation marks.
      case U'"':
        quoted += "\\\"";
        break;
      default:
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
          char escape[16];
          std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(c));
          quoted += escape;
        } else {
          quoted += EncodeUtf8(TextView(&c, 1));
        }
    }
  }
  return quoted + "\"";
}

std::string RowName(int row) { return "row " + std::to_string(row); }

std::string CellName(KeyEntry entry) {
  return RowName(entry.row) + " column " + std::to_string(entry.column);
}

std::string Characters(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " character" : " characters");
}

bool HasLineBreak(TextView text) { return text.find_first_of(U"\r\n") != TextView::npos; }

// The status must not be kOpen, which would fall into the default case and be described as
// malformed. Both entries stay at row 0, which marks a problem that belongs to no row.
KeyProblem LibraryProblem(const std::filesystem::path& directory, std::string_view name,
                          LibraryStatus status) {
  const std::string file = std::string(name);
  const std::string where = directory.string();
  switch (status) {
    case LibraryStatus::kMissing:
      return {KeyProblemKind::kLibraryMissing, {}, {}, file + " is missing from " + where};
    case LibraryStatus::kUnreadable:
      return {
          KeyProblemKind::kLibraryUnreadable, {}, {}, file + " in " + where + " cannot be read"};
    default:
      return {KeyProblemKind::kLibraryMalformed,
              {},
              {},
              file + " in " + where + " is not a well-formed string library"};
  }
}

}  // namespace

std::vector<KeyProblem> CheckKeyLibraries(const std::filesystem::path& directory) {
  std::vector<KeyProblem> problems;
  for (const std::string_view name : {kAlphabetLibraryName, kCodeLibraryName}) {
    const LibraryStatus status = StringLibrary::Open(directory, name).Status();
    if (status != LibraryStatus::kOpen) problems.push_back(LibraryProblem(directory, name, status));
  }
  return problems;
}

KeyDirectoryCheck CheckKeyDirectory(const std::filesystem::path& directory) {
  // The key is read whatever state the libraries are in, so the caller gets one even when problems
  // are found.
  KeyDirectoryCheck check{ReadKeyLibraries(directory), {}};
  const auto append = [&check](std::vector<KeyProblem> problems) {
    check.problems.insert(check.problems.end(), problems.begin(), problems.end());
  };
  // Opens the library anew just for its status, since the key that was read does not say whether
  // its libraries opened.
  const auto opens = [&directory](std::string_view name) {
    return StringLibrary::Open(directory, name).Status() == LibraryStatus::kOpen;
  };
  append(CheckKeyLibraries(directory));
  if (opens(kAlphabetLibraryName)) append(CheckAlphabet(check.key.alphabet));
  if (opens(kCodeLibraryName)) append(CheckCodeTable(check.key.code_table));
  return check;
}

std::vector<KeyProblem> CheckAlphabet(const Alphabet& alphabet) {
  std::vector<KeyProblem> problems;
  // Maps each symbol to the lowest row that holds it.
  std::map<Text, int> first_row_of;
  for (int row = 1; row <= kSymbolRows; ++row) {
    const Text& symbol = alphabet[row];
    const KeyEntry entry{row, 0};
    if (symbol.empty()) {
      problems.push_back(
          {KeyProblemKind::kEmptyEntry, entry, {}, RowName(row) + ": the Alphabet entry is empty"});
      // Without this, a second empty entry would also be reported as a symbol in two rows.
      continue;
    }
    // No `continue` here: a symbol of the wrong length is still compared with the others. "ab" in
    // rows 3 and 7 gives three problems, one for its length in each row and one for the repeat at
    // row 7.
    if (symbol.size() != 1) {
      problems.push_back({KeyProblemKind::kSymbolNotOneCharacter,
                          entry,
                          {},
                          RowName(row) + ": the Alphabet entry " + Quote(symbol) + " is " +
                              Characters(symbol.size()) +
                              ", not one, so no input character matches it"});
    }
    // emplace leaves an existing element as it is, so a symbol in rows 5, 9 and 12 is reported at
    // 9 and at 12, both times against 5.
    const auto [first, inserted] = first_row_of.emplace(symbol, row);
    if (!inserted) {
      problems.push_back({KeyProblemKind::kSymbolInTwoRows,
                          entry,
                          {first->second, 0},
                          "rows " + std::to_string(first->second) + " and " + std::to_string(row) +
                              ": the symbol " + Quote(symbol) +
                              " is in both, so it would encode with the codes of both"});
    }
  }
  return problems;
}

std::vector<KeyProblem> CheckCodeTable(const CodeTable& code_table) {
  std::vector<KeyProblem> problems;
  // Spans the whole table, so a repeat is found within a row as well as between rows.
  std::map<Text, KeyEntry> first_cell_of;
  for (int row = 1; row <= kSymbolRows; ++row) {
    for (int column = 1; column <= kCodeColumns; ++column) {
      const Text& code = code_table[row][column];
      const KeyEntry entry{row, column};
      if (code.empty()) {
        problems.push_back(
            {KeyProblemKind::kEmptyEntry, entry, {}, CellName(entry) + ": the code is empty"});
        continue;
      }
      if (code.size() != 3) {
        problems.push_back({KeyProblemKind::kCodeNotThreeCharacters,
                            entry,
                            {},
                            CellName(entry) + ": the code " + Quote(code) + " is " +
                                Characters(code.size()) + ", not three, so it never decodes"});
      }
      // Independent of the length check: a code of a letter, a line feed and a letter has three
      // characters and is caught only here.
      if (HasLineBreak(code)) {
        problems.push_back({KeyProblemKind::kCodeWithLineBreak,
                            entry,
                            {},
                            CellName(entry) + ": the code " + Quote(code) +
                                " holds a line break, which would split the encoded line"});
      }
      const auto [first, inserted] = first_cell_of.emplace(code, entry);
      if (!inserted) {
        const KeyEntry other = first->second;
        // Only the rows are compared: row 2 columns 1 and 3 share one symbol, while rows 2 and 5
        // count as two.
        const char* const consequence = other.row == row ? "its symbol twice" : "two symbols";
        problems.push_back({KeyProblemKind::kCodeUsedTwice, entry, other,
                            CellName(other) + " and " + CellName(entry) + ": the code " +
                                Quote(code) + " is in both, so it would decode to " + consequence});
      }
    }
  }
  return problems;
}

std::vector<KeyProblem> CheckKey(const Key& key) {
  std::vector<KeyProblem> problems = CheckAlphabet(key.alphabet);
  std::vector<KeyProblem> code_problems = CheckCodeTable(key.code_table);
  problems.insert(problems.end(), code_problems.begin(), code_problems.end());
  return problems;
}

}  // namespace homofon
