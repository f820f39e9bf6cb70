// Arbitrary bytes as both key libraries, read through the same path that
// "Koduj" takes: a file beside the program, opened by name, read by the
// loaders. Nothing may crash, hang or read out of bounds, and every entry must
// keep to the limits a library string has.
//
// The bytes live in one anonymous in-memory file, and the two library names
// are links to it, so each input costs a truncate and a write instead of two
// files written through the file system.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/code_tables.h"
#include "core/string_library.h"

namespace {

namespace fs = std::filesystem;

struct FuzzKey {
  int fd = -1;
  fs::path directory;
};

const FuzzKey& Key() {
  static const FuzzKey key = [] {
    FuzzKey made;
    made.fd = ::memfd_create("homofon-fuzz-library", MFD_CLOEXEC);
    if (made.fd < 0) std::abort();
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    made.directory = base / ("homofon-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(made.directory);
    const fs::path memory = "/proc/self/fd/" + std::to_string(made.fd);
    for (const std::string_view name : {homofon::kAlphabetLibraryName, homofon::kCodeLibraryName}) {
      fs::create_symlink(memory, made.directory / name);
    }
    std::atexit([] { fs::remove_all(Key().directory); });
    return made;
  }();
  return key;
}

void Fill(int fd, const std::uint8_t* data, std::size_t size) {
  if (::ftruncate(fd, 0) != 0) std::abort();
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzKey& key = Key();
  Fill(key.fd, data, size);

  homofon::Alphabet alphabet;
  homofon::CodeTable code_table;
  homofon::LoadAlphabet(key.directory, alphabet);
  homofon::LoadCodeTable(key.directory, code_table);

  for (int row = 1; row <= homofon::kSymbolRows; ++row) {
    if (alphabet[row].size() > homofon::kMaxStringLength) std::abort();
    for (int column = 1; column <= homofon::kCodeColumns; ++column) {
      const homofon::Text& code = code_table[row][column];
      if (code.size() > homofon::kMaxStringLength) std::abort();
      if (code.find(U'\0') != homofon::Text::npos) std::abort();
    }
  }
  // Identifiers far beyond the table, as a hand-made library may hold.
  const auto library = homofon::StringLibrary::Open(key.directory, homofon::kCodeLibraryName);
  for (std::uint32_t id : {0u, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
    if (library.LoadString(id).size() > homofon::kMaxStringLength) std::abort();
  }
  return 0;
}
