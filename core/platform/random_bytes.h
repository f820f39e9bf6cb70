// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

namespace homofon::platform {

// Fills `bytes` from the operating system's cryptographic generator. Throws
// std::system_error when the generator cannot be read.
void FillRandomBytes(std::span<std::uint8_t> bytes);

// Overwrites `bytes` with zeros in a way the compiler may not leave out, even
// when the memory is about to be freed: for buffers that held secrets.
void EraseBytes(std::span<std::uint8_t> bytes) noexcept;

}  // namespace homofon::platform
