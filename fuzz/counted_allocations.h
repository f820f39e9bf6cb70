// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

namespace homofon::fuzz {

// The bytes that `call` asks operator new for, in all. A target that links
// counted_allocations.cpp has every allocation of the program go through a
// counter, so that it can hold a parser to what the bytes in front of it can
// justify making.
std::uint64_t BytesAskedDuring(const std::function<void()>& call);

}  // namespace homofon::fuzz
