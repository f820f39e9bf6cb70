// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/library_access.h"

#include <pwd.h>
#include <unistd.h>

#include "core/platform/shell_word.h"
#include "core/text/utf8_path.h"

namespace homofon {

// Supplies the wording that tells people who may read a key file: a phrase for mode 0600 and a
// note ending in a chmod command.
const char* const kLibraryAccess = "readable and writable by their owner only (mode 0600)";

std::string SharedKeyReadersNote(std::span<const std::filesystem::path> libraries) {
  const uid_t user = ::geteuid();
  const passwd* entry = ::getpwuid(user);
  // A user id without a passwd entry, as in some containers, is shown by number: "user 1000".
  const std::string who = entry != nullptr ? entry->pw_name : "user " + std::to_string(user);
  std::string files;
  // ShellWord quotes each path, so a name with spaces stays one argument.
  for (const std::filesystem::path& library : libraries)
    files += " " + ShellWord(PathToUtf8(library));
  return "only " + who +
         " may read this key (mode 0600): any other user's window here encodes to empty "
         "lines with it, and their homofon-cli cannot read it. To let every user here use it (and "
         "so "
         "read it): chmod 644" +
         files;
}

}  // namespace homofon
