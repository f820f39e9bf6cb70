// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace homofon::testing {

// A fresh, empty directory of its own for one test, removed with everything in
// it when the object goes away.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory();

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Every entry of `directory` by name, with a file's bytes (anything else
// reads "(not a file)"); empty when there is no such directory. Two of them
// show whether a command changed anything there.
std::map<std::string, std::string> DirectoryFiles(const std::filesystem::path& directory);

}  // namespace homofon::testing
