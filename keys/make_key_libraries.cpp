// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: turns a key text file into the two key libraries.
//   make_key_libraries KEYFILE DIRECTORY
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>

#include "core/key/key.h"
#include "core/key/key_text.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_key_libraries KEYFILE DIRECTORY\n";
    return 2;
  }
  const std::filesystem::path key_file = argv[1];
  std::ifstream in(key_file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in && !in.eof()) {
    std::cerr << key_file.string() << ": cannot be read\n";
    return 1;
  }
  const homofon::KeyParseResult parsed = homofon::ParseKeyText(text);
  if (!parsed.ok) {
    std::cerr << key_file.string() << ":" << parsed.error_line << ": " << parsed.error << "\n";
    return 1;
  }
  // The libraries are installed beside the programs, which only read them.
  using std::filesystem::perms;
  const perms mode =
      perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
  try {
    homofon::WriteKeyLibraries(argv[2], parsed.key, mode);
  } catch (const std::system_error& error) {
    std::cerr << "make_key_libraries: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
