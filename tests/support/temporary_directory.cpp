// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/temporary_directory.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "core/text/utf8_path.h"

namespace homofon::testing {

namespace fs = std::filesystem;

TemporaryDirectory::TemporaryDirectory() {
  // create_directory fails on a name that exists, so a name taken by a test
  // running at the same time is never shared: another is drawn.
  std::random_device seed;
  std::mt19937_64 names(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate =
        fs::temp_directory_path() / ("homofon-test-" + std::to_string(names()));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::map<std::string, std::string> DirectoryFiles(const fs::path& directory) {
  std::map<std::string, std::string> files;
  std::error_code error;
  if (!fs::is_directory(directory, error)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    std::string& bytes = files[PathToUtf8(entry.path().filename())];
    // A link that leads nowhere, or round in a loop, is no file either.
    if (std::error_code no_file; !entry.is_regular_file(no_file)) {
      bytes = "(not a file)";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

}  // namespace homofon::testing
