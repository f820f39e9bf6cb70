// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace homofon {

using Sha256Digest = std::array<std::uint8_t, 32>;

// SHA-256 of a byte string, all in memory: keys are small, so no streaming
// interface is needed.
Sha256Digest Sha256(std::string_view bytes);

// The digest as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace homofon
