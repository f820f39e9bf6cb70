// SPDX-License-Identifier: GPL-3.0-or-later
// What both systems' new files share: moving one, and writing all the bytes
// in as many calls as the system needs.
#include "core/platform/file_steps.h"

#include <utility>

namespace homofon::platform {

NewFile::NewFile(NewFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)), name_(std::move(other.name_)) {}

void NewFile::Write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) bytes = bytes.subspan(WriteSome(bytes));
}

}  // namespace homofon::platform
