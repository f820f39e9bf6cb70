// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/library_access.h"

namespace homofon {

const char* const kLibraryAccess =
    "with the access rules that the key directory gives new files: in a folder of your own "
    "(under your user profile, say), your own default rules";

// The folder's rules decide, as for any new file there; they are the
// folder's owner's to tell.
std::string SharedKeyReadersNote(std::span<const std::filesystem::path> /*libraries*/) {
  return {};
}

}  // namespace homofon
