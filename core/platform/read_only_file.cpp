// SPDX-License-Identifier: GPL-3.0-or-later
// What every system's read-only file shares: moving it, closing it when it
// goes away, and reading a span whole in as many calls as the system needs.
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

bool ReadOnlyFile::ReadAt(std::uint64_t offset, void* out, std::size_t length) const {
  if (handle_ == kClosed) return false;
  auto* bytes = static_cast<std::uint8_t*>(out);
  while (length > 0) {
    const std::size_t got = ReadSomeAt(offset, bytes, length);
    if (got == 0) return false;  // an error, or the file ends early
    bytes += got;
    offset += got;
    length -= got;
  }
  return true;
}

}  // namespace homofon::platform
