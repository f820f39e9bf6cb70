// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

#include "core/text/text.h"

namespace homofon::bench {

// Plain text of about `size` characters in lines of 40 to 119 (or all of
// `line_length`, when given): mostly symbols of the default alphabet, spaces
// more often than the others, and a few characters outside it, from a fixed
// seed so that every run measures the same text.
Text GeneratePlainText(std::size_t size, std::size_t line_length = 0);

}  // namespace homofon::bench
