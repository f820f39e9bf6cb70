// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as both key libraries, read by the loaders that "Koduj"
// runs. Nothing may crash, hang or read out of bounds, and every entry must
// keep to the limits a library string has.
//
// The bytes are read in place, through the same reader that reads a file,
// and parsed once for both tables: a file per input would cost more system
// calls than the reading itself, and the fuzzer would spend its time there.
// Opening a library by name is covered by the tests of hostile files.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/key/code_tables.h"
#include "core/key/string_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto library = homofon::StringLibrary::FromBytes(std::span(data, size));

  homofon::Alphabet alphabet;
  homofon::CodeTable code_table;
  homofon::LoadAlphabet(library, alphabet);
  homofon::LoadCodeTable(library, code_table);

  for (int row = 1; row <= homofon::kSymbolRows; ++row) {
    if (alphabet[row].size() > homofon::kMaxStringLength) std::abort();
    for (int column = 1; column <= homofon::kCodeColumns; ++column) {
      const homofon::Text& code = code_table[row][column];
      if (code.size() > homofon::kMaxStringLength) std::abort();
      if (code.find(U'\0') != homofon::Text::npos) std::abort();
    }
  }
  // Identifiers far beyond the table, as a hand-made library may hold.
  for (std::uint32_t id : {0u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
    if (library.LoadString(id).size() > homofon::kMaxStringLength) std::abort();
  }
  return 0;
}
