// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/key/string_library.h"

namespace homofon::testing {

// Something that anyone could name in place of a key library but that is not
// a regular file the program may read, with the status the reader owes it.
struct SpecialFile {
  std::string label;
  std::filesystem::path path;
  LibraryStatus status;
};

// The special files of this platform. On POSIX: a directory, a FIFO with no
// writer, a listening socket, links to /dev/zero and /dev/null, a link loop, a
// dangling link and (unless run by root, who reads anything) a file without
// read permission. On Windows: a directory, the devices NUL, COM1 and CON, the
// device name NUL inside a directory, a named pipe with a server and one
// without, and a file another handle holds without sharing. Those that live in
// a directory are made in `directory`; all of them last as long as the object.
class SpecialFiles {
 public:
  explicit SpecialFiles(const std::filesystem::path& directory);
  SpecialFiles(const SpecialFiles&) = delete;
  SpecialFiles& operator=(const SpecialFiles&) = delete;
  ~SpecialFiles();

  const std::vector<SpecialFile>& Cases() const { return cases_; }

 private:
  std::vector<SpecialFile> cases_;
  std::vector<std::intptr_t> held_;  // descriptors or handles kept open meanwhile
};

// Whether FIFOs and /dev/zero exist here to be put in a library's place: on
// POSIX, yes; Windows has neither in its file system.
bool HasFifosAndDevices();

// Makes a FIFO at `path` that no one writes to; false when it cannot.
bool MakeFifo(const std::filesystem::path& path);

// Whether a file keeps the std::filesystem::perms it is given: on POSIX, yes;
// on Windows, where access lies in access control lists, no.
bool FileModesAreKept();

// Whether those modes also decide who may read or write: on POSIX for anyone
// but root, who may do anything; never on Windows.
bool FileModesDecideAccess();

}  // namespace homofon::testing
