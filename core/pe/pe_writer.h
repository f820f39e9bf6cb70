// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/text/text.h"

namespace homofon {

using StringTable = std::map<std::uint32_t, Text>;

// A resource-only DLL (PE32, i386) with one .rsrc section whose string table
// holds `strings`, language-neutral, entries sorted as the format requires.
// Throws std::invalid_argument for an identifier above 65535 or a string longer
// than 65535 UTF-16 units, which the format cannot hold.
std::vector<std::uint8_t> BuildStringLibraryImage(const StringTable& strings);

}  // namespace homofon
