// SPDX-License-Identifier: GPL-3.0-or-later
// What every system's read-only file shares: moving it, and closing it when
// it goes away.
#include "core/platform/read_only_file.h"

#include <utility>

namespace homofon::platform {

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)), size_(std::exchange(other.size_, 0)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, kClosed);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

}  // namespace homofon::platform
