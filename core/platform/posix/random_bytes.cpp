// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/random_bytes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace homofon::platform {

// Fills a span from the kernel's random generator, looping because getrandom may return fewer
// bytes than asked, and throws std::system_error if it fails.
void FillRandomBytes(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(),
                              "cannot read the system's random generator");
    }
    filled += static_cast<std::size_t>(got);
  }
}

// Unlike a plain memset, explicit_bzero is not optimised away when the buffer is never read again.
void EraseBytes(std::span<std::uint8_t> bytes) noexcept {
  ::explicit_bzero(bytes.data(), bytes.size());
}

}  // namespace homofon::platform
