// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace homofon::attack {

// The base-2 logarithm of `x` (> 0) from additions, multiplications and
// divisions alone, which IEEE arithmetic rounds the same way on every
// platform. The C library's log may differ in its last bit from one system
// to another, and a model or a search built on it would then differ too.
double ExactLog2(double x);

}  // namespace homofon::attack
