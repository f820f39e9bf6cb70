// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/library_access.h"

namespace homofon {

const char* const kLibraryAccess = "readable and writable by their owner only (mode 0600)";

}  // namespace homofon
