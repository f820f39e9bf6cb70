// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/standard_streams.h"

namespace homofon {

// POSIX streams carry bytes unchanged already: nothing is held.
struct StandardStreams::Held {};

StandardStreams::StandardStreams() = default;
StandardStreams::~StandardStreams() = default;

}  // namespace homofon
