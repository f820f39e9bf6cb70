// SPDX-License-Identifier: GPL-3.0-or-later
// Build-time tool: turns a key text file into the two key libraries.
//   make_key_libraries KEYFILE DIRECTORY
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/key/key.h"
#include "core/key/key_store.h"
#include "core/key/key_text.h"
#include "core/text/utf8_path.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_key_libraries KEYFILE DIRECTORY\n";
    return 2;
  }
  const std::filesystem::path key_file = argv[1];
  std::ifstream in(key_file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in && !in.eof()) {
    std::cerr << homofon::PathToUtf8(key_file) << ": cannot be read\n";
    return 1;
  }
  const homofon::Expected<homofon::Key> parsed = homofon::ParseKeyText(text);
  if (!parsed) {
    std::cerr << homofon::PathToUtf8(key_file) << ":" << *parsed.error().where << ": "
              << parsed.error().message << "\n";
    return 1;
  }
  // The libraries are installed beside the programs, which only read them.
  using std::filesystem::perms;
  homofon::KeyWriteOptions options;
  options.permissions =
      perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
  options.replace = true;
  if (const homofon::Expected<void> written = homofon::WriteKey(argv[2], *parsed, options);
      !written) {
    std::cerr << "make_key_libraries: " << written.error().message << "\n";
    return 1;
  }
  return 0;
}
