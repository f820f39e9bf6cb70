// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/library_access.h"

namespace homofon {

const char* const kLibraryAccess =
    "with the access rules that the key directory gives new files: in a folder of your own "
    "(under your user profile, say), your own default rules";

}  // namespace homofon
