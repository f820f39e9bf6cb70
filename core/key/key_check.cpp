// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/key_check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>
#include <utility>

#include "core/key/key_text.h"
#include "core/text/line_list.h"
#include "core/text/utf8_path.h"

namespace homofon {

namespace {

// U+FEFF at the start of a text is taken for a byte-order mark and dropped,
// by homofon-cli and by other readers alike, so no key may depend on it.
constexpr char32_t kByteOrderMark = U'\uFEFF';

// An entry as a person can read it in one line: escaped as in key text, so a
// stray tab or CR is visible, with its quotes and any other control
// character escaped too.
std::string Quote(TextView entry) {
  // EscapeKeyEntry runs first, so the backslashes added in this loop for quotes and control
  // characters are not doubled by it.
  std::string quoted = "\"";
  for (const char32_t c : EscapeKeyEntry(entry)) {
    if (c == U'"') {
      quoted += "\\\"";
    } else if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == kByteOrderMark) {
      char escape[16];
      std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(c));
      quoted += escape;
    } else {
      quoted += EncodeUtf8(TextView(&c, 1));
    }
  }
  return quoted + "\"";
}

std::string RowName(int row) { return "row " + std::to_string(row); }

// For code cells, whose columns count from 1. An alphabet entry has column 0 and is named with
// RowName instead.
std::string CellName(KeyEntry entry) {
  return RowName(entry.row) + " column " + std::to_string(entry.column);
}

std::string Characters(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " character" : " characters");
}

bool HasLineBreak(TextView text) { return std::any_of(text.begin(), text.end(), IsLineBreak); }

// Needs a finding that did not open: the status alone picks the kind and the wording. The two
// empty braces stand where other problems put the entry at fault and the entry it clashes with,
// since here a whole file is concerned.
KeyProblem LibraryProblem(const std::filesystem::path& directory, std::string_view name,
                          const LibraryFinding& finding) {
  const std::string file = std::string(name);
  const std::string where = PathToUtf8(directory);
  switch (finding.status) {
    case LibraryStatus::kMissing:
      return {KeyProblemKind::kLibraryMissing, {}, {}, file + " is missing from " + where};
    case LibraryStatus::kUnreadable:
      return {KeyProblemKind::kLibraryUnreadable,
              {},
              {},
              file + " in " + where + " cannot be read: " + finding.reason};
    // Takes every status but the two above, an opened library's included, so the caller has to
    // test Opened() first.
    default:
      return {KeyProblemKind::kLibraryMalformed,
              {},
              {},
              file + " in " + where + " is not a well-formed string library: " + finding.reason};
  }
}

// The first few faults say what happened; a crafted file could list many.
std::string Joined(const std::vector<std::string>& parts) {
  // Five parts give the first three separated by "; " and then "; and more"; exactly three give no
  // tail.
  constexpr std::size_t kShown = 3;
  std::string joined;
  for (std::size_t i = 0; i < parts.size() && i < kShown; ++i) {
    joined += (joined.empty() ? "" : "; ") + parts[i];
  }
  if (parts.size() > kShown) joined += "; and more";
  return joined;
}

// Marks are held as Text while KeyFingerprint's result is compared and printed as UTF-8, so both
// go through this form.
std::string MarkText(const Text& mark) { return EncodeUtf8(mark); }

// The signs of a library under the other's name: an alphabet library with
// strings where the codes live, a code library with none beyond the symbols.
bool AlphabetHoldsCodes(const LibraryFinding& alphabet) {
  // The highest identifier is searched from 282 down to 1, so the pair mark at 60000 does not
  // count. A plain alphabet library gives at most 94; a full code library gives 282.
  return alphabet.highest_table_id > kSymbolRows;
}

bool CodesHoldAlphabet(const LibraryFinding& codes) {
  // Also true of a code list that stops early: row 32 column 1 is string 3 * 31 + 1 = 94, so codes
  // that end there show this sign without any swap.
  return codes.highest_table_id <= kSymbolRows;
}

std::string AlphabetHoldsCodesText(const LibraryFinding& alphabet) {
  return std::string(kAlphabetLibraryName) + " holds strings up to " +
         std::to_string(alphabet.highest_table_id) + ", as a code library does";
}

// Zero, meaning that no string was found, needs its own wording, or the text would read "none
// beyond 0".
std::string CodesHoldAlphabetText(const LibraryFinding& codes) {
  return std::string(kCodeLibraryName) + " holds " +
         (codes.highest_table_id == 0 ? std::string("no string")
                                      : "none beyond " + std::to_string(codes.highest_table_id)) +
         ", as an alphabet library does";
}

// Searches the whole entry, so the character is reported in any position, not just the first.
bool HasByteOrderMark(TextView text) { return text.find(kByteOrderMark) != TextView::npos; }

}  // namespace

// Opening is not enough: a library can open and still list damage, so both are asked of both
// files.
bool ReadWhole(const KeyFindings& findings) {
  return findings.BothOpened() && findings.alphabet.damage.empty() &&
         findings.code_table.damage.empty();
}

// Works in two stages: each library by itself, then the two as a pair. The list being built also
// steers the second stage, because the fingerprint is compared only while no problem has been
// found, so the order of the checks matters.
std::vector<KeyProblem> CheckKeyFindings(const std::filesystem::path& directory,
                                         const KeyReading& reading) {
  const KeyFindings& findings = reading.findings;
  std::vector<KeyProblem> problems;
  const std::string where = PathToUtf8(directory);
  const std::string alphabet_file = std::string(kAlphabetLibraryName);
  const std::string code_file = std::string(kCodeLibraryName);
  // The first pair is spelled out because the element type is deduced from it; the braces after it
  // convert to that type. Pointers avoid copying the findings.
  for (const auto& [name, finding] : {std::pair{kAlphabetLibraryName, &findings.alphabet},
                                      {kCodeLibraryName, &findings.code_table}}) {
    if (!finding->Opened()) {
      problems.push_back(LibraryProblem(directory, name, *finding));
    } else if (!finding->damage.empty()) {
      problems.push_back(
          {KeyProblemKind::kLibraryDamaged,
           {},
           {},
           std::string(name) + " in " + where + " is damaged: " + Joined(finding->damage)});
    }
  }
  // A library that did not open has no pair mark or highest identifier filled in, so going on
  // would report a missing file a second time as a key mismatch.
  if (!findings.BothOpened()) return problems;

  const LibraryFinding& alphabet = findings.alphabet;
  const LibraryFinding& codes = findings.code_table;
  // Either sign alone is a key that another tool may well make (a spare
  // string, a short code list); only both together look like a swap.
  if (AlphabetHoldsCodes(alphabet) && CodesHoldAlphabet(codes)) {
    problems.push_back({KeyProblemKind::kLibrariesSwapped,
                        {},
                        {},
                        "in " + where + ", " + AlphabetHoldsCodesText(alphabet) + ", and " +
                            CodesHoldAlphabetText(codes) + ": the two libraries look swapped"});
  }
  // Two empty marks are equal, so a pair that carries no marks raises nothing here and also skips
  // the fingerprint check below.
  if (alphabet.pair_mark != codes.pair_mark) {
    std::string why;
    // The marks differ, so at most one of them is empty, and the file that carries the other can
    // be named without a further test.
    if (alphabet.pair_mark.empty() || codes.pair_mark.empty()) {
      why = "only " + (alphabet.pair_mark.empty() ? code_file : alphabet_file) +
            " carries the mark of the key it was written with";
    } else {
      why = "they carry the marks of keys " + MarkText(alphabet.pair_mark) + " and " +
            MarkText(codes.pair_mark);
    }
    problems.push_back({KeyProblemKind::kLibrariesOfTwoKeys,
                        {},
                        {},
                        alphabet_file + " and " + code_file + " in " + where +
                            " belong to different keys (" + why + ")"});
  } else if (!alphabet.pair_mark.empty() && problems.empty()) {
    // The mark is the fingerprint of the key the pair was written with, so a
    // key read whole from both that has another one was changed afterwards.
    const std::string fingerprint = KeyFingerprint(reading.key);
    // Reached with equal marks and an empty problem list. Damage or a swap alters what was read,
    // and so the fingerprint, and would otherwise be reported again as a later change.
    if (MarkText(alphabet.pair_mark) != fingerprint) {
      problems.push_back({KeyProblemKind::kChangedSinceWritten,
                          {},
                          {},
                          alphabet_file + " and " + code_file + " in " + where +
                              " changed since they were written: they were written with key " +
                              MarkText(alphabet.pair_mark) + ", but the key read from them is " +
                              fingerprint});
    }
  }
  return problems;
}

// Gives at most one remark, on a sign that is odd but not a fault by itself, kept apart from the
// problems so that a caller can treat it more mildly.
std::vector<std::string> NoteKeyFindings(const std::filesystem::path& directory,
                                         const KeyFindings& findings) {
  if (!findings.BothOpened()) return {};
  const bool alphabet_holds_codes = AlphabetHoldsCodes(findings.alphabet);
  const bool codes_hold_alphabet = CodesHoldAlphabet(findings.code_table);
  // Both together are a problem, named by CheckKeyFindings.
  if (alphabet_holds_codes == codes_hold_alphabet) return {};
  const std::string where = PathToUtf8(directory);
  // Exactly one sign is set from here on, so the last return needs no test of its own.
  if (alphabet_holds_codes) {
    // LoadAlphabet stops at string 94, so the strings above it do not change the key.
    return {"in " + where + ", " + AlphabetHoldsCodesText(findings.alphabet) +
            "; only strings 1 to " + std::to_string(kSymbolRows) + " are read"};
  }
  // With 60 as the highest string, rows 1 to 20 are covered; the cells after them were read as
  // empty, and CheckCodeTable reports each one.
  return {"in " + where + ", " + CodesHoldAlphabetText(findings.code_table) +
          "; codes are read from strings 1 to " + std::to_string(kCodeCount)};
}

// Problems come in a fixed order: the files and the pair first, then the alphabet's entries, then
// the codes.
std::vector<KeyProblem> CheckKeyReading(const std::filesystem::path& directory,
                                        const KeyReading& reading) {
  std::vector<KeyProblem> problems = CheckKeyFindings(directory, reading);
  const auto append = [&problems](std::vector<KeyProblem> more) {
    problems.insert(problems.end(), more.begin(), more.end());
  };
  // A table whose library did not open is all empty strings and would add 94 or 282 empty-entry
  // problems to the one real cause. Each library is tested separately, so the one that did open is
  // still checked.
  if (reading.findings.alphabet.Opened()) append(CheckAlphabet(reading.key.alphabet));
  if (reading.findings.code_table.Opened()) append(CheckCodeTable(reading.key.code_table));
  return problems;
}

// One pass in row order. An empty entry gives one problem; any other can give up to three: its
// length, U+FEFF and a repeat of an earlier row.
std::vector<KeyProblem> CheckAlphabet(const Alphabet& alphabet) {
  std::vector<KeyProblem> problems;
  // Keeps the first row of each symbol, since emplace leaves an existing entry alone. A symbol in
  // rows 5, 9 and 12 is reported for 9 and for 12, both times against 5.
  std::map<Text, int> first_row_of;
  for (int row = 1; row <= kSymbolRows; ++row) {
    const Text& symbol = alphabet[row];
    // Column 0 marks an alphabet entry, as code columns start at 1.
    const KeyEntry entry{row, 0};
    if (symbol.empty()) {
      problems.push_back(
          {KeyProblemKind::kEmptyEntry, entry, {}, RowName(row) + ": the Alphabet entry is empty"});
      // Also keeps empty entries out of the map, so two empty rows are not reported as sharing a
      // symbol.
      continue;
    }
    // The size counts code points: a letter followed by a combining accent looks like one
    // character but has size 2, and EncodeIndex skips such a row.
    if (symbol.size() != 1) {
      problems.push_back({KeyProblemKind::kSymbolNotOneCharacter,
                          entry,
                          {},
                          RowName(row) + ": the Alphabet entry " + Quote(symbol) + " is " +
                              Characters(symbol.size()) +
                              ", not one, so no input character matches it"});
    }
    if (HasByteOrderMark(symbol)) {
      problems.push_back({KeyProblemKind::kByteOrderMark,
                          entry,
                          {},
                          RowName(row) + ": the Alphabet entry " + Quote(symbol) +
                              " holds U+FEFF, which is dropped as a byte-order mark at the "
                              "start of a text, so it would not always encode"});
    }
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

// Follows the pattern of CheckAlphabet, cell by cell, but looks for repeats across the whole
// table, since a code has to be unique among all rows and not just within its own.
std::vector<KeyProblem> CheckCodeTable(const CodeTable& code_table) {
  std::vector<KeyProblem> problems;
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
      // No continue here: a code of the wrong length still goes through the checks below and into
      // the map, so its repeats are found too.
      if (code.size() != 3) {
        problems.push_back({KeyProblemKind::kCodeNotThreeCharacters,
                            entry,
                            {},
                            CellName(entry) + ": the code " + Quote(code) + " is " +
                                Characters(code.size()) + ", not three, so it never decodes"});
      }
      if (HasLineBreak(code)) {
        problems.push_back({KeyProblemKind::kCodeWithLineBreak,
                            entry,
                            {},
                            CellName(entry) + ": the code " + Quote(code) +
                                " holds a line break, which would split the encoded line"});
      }
      if (HasByteOrderMark(code)) {
        problems.push_back({KeyProblemKind::kByteOrderMark,
                            entry,
                            {},
                            CellName(entry) + ": the code " + Quote(code) +
                                " holds U+FEFF, which is dropped as a byte-order mark at the "
                                "start of an encoded text, shifting every group after it"});
      }
      const auto [first, inserted] = first_cell_of.emplace(code, entry);
      if (!inserted) {
        const KeyEntry other = first->second;
        // The same code in row 4 columns 1 and 3 still leads to one symbol, found twice; in rows 4
        // and 7 it leads to two different ones.
        const char* const consequence = other.row == row ? "its symbol twice" : "two symbols";
        problems.push_back({KeyProblemKind::kCodeUsedTwice, entry, other,
                            CellName(other) + " and " + CellName(entry) + ": the code " +
                                Quote(code) + " is in both, so it would decode to " + consequence});
      }
    }
  }
  return problems;
}

// Looks at the entries alone and needs no files, so it also suits a key that has not been written
// yet.
std::vector<KeyProblem> CheckKey(const Key& key) {
  std::vector<KeyProblem> problems = CheckAlphabet(key.alphabet);
  std::vector<KeyProblem> code_problems = CheckCodeTable(key.code_table);
  problems.insert(problems.end(), code_problems.begin(), code_problems.end());
  return problems;
}

// Passes each entry through EntryAsLibraryGivesIt and reports those that come back different.
// Nothing is written.
std::vector<KeyProblem> CheckKeyReadsBack(const Key& key) {
  std::vector<KeyProblem> problems;
  const auto check = [&problems](const Text& entry, KeyEntry where, const std::string& name) {
    const Text read_back = EntryAsLibraryGivesIt(entry);
    if (read_back == entry) return;
    // NUL is tested first, so an entry that is both too long and holds one is explained by the
    // NUL. Any other difference is put down to length, so a new kind of change in
    // EntryAsLibraryGivesIt would need its own reason here.
    const std::string why = entry.find(U'\0') != Text::npos
                                ? " holds a NUL character, where a library string ends"
                                : " is longer than " + Characters(kMaxStringLength);
    problems.push_back(
        {KeyProblemKind::kEntryChangedByLibrary,
         where,
         {},
         name + " " + Quote(entry) + why + ", so the library would give back " + Quote(read_back)});
  };
  // Goes row by row, each symbol before its three codes, so the problems come in row order and
  // not, as in CheckKey, with the whole alphabet first.
  for (int row = 1; row <= kSymbolRows; ++row) {
    check(key.alphabet[row], {row, 0}, RowName(row) + ": the Alphabet entry");
    for (int column = 1; column <= kCodeColumns; ++column) {
      check(key.code_table[row][column], {row, column}, CellName({row, column}) + ": the code");
    }
  }
  return problems;
}

}  // namespace homofon
