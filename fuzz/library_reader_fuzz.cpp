// Arbitrary bytes as both key libraries, read through the same path that
// "Koduj" takes: a file beside the program, opened by name, read by the
// loaders. Nothing may crash, hang or read out of bounds, and every entry must
// keep to the limits a library string has.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/code_tables.h"
#include "core/string_library.h"

namespace {

namespace fs = std::filesystem;

const fs::path& FuzzDirectory() {
  static const fs::path dir = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path made = base / ("homofon-fuzz-" + std::to_string(getpid()));
    fs::create_directories(made);
    std::atexit([] { fs::remove_all(FuzzDirectory()); });
    return made;
  }();
  return dir;
}

void WriteFile(const fs::path& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = FuzzDirectory();
  WriteFile(dir / homofon::kAlphabetLibraryName, data, size);
  WriteFile(dir / homofon::kCodeLibraryName, data, size);

  homofon::Alphabet alphabet;
  homofon::CodeTable code_table;
  homofon::LoadAlphabet(dir, alphabet);
  homofon::LoadCodeTable(dir, code_table);

  for (int row = 1; row <= homofon::kSymbolRows; ++row) {
    if (alphabet[row].size() > homofon::kMaxStringLength) std::abort();
    for (int column = 1; column <= homofon::kCodeColumns; ++column) {
      const homofon::Text& code = code_table[row][column];
      if (code.size() > homofon::kMaxStringLength) std::abort();
      if (code.find(U'\0') != homofon::Text::npos) std::abort();
    }
  }
  // Identifiers far beyond the table, as a hand-made library may hold.
  const auto library = homofon::StringLibrary::Open(dir, homofon::kCodeLibraryName);
  for (std::uint32_t id : {0u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
    if (library.LoadString(id).size() > homofon::kMaxStringLength) std::abort();
  }
  return 0;
}
