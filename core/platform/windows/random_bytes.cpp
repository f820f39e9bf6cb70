// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/random_bytes.h"

#include <windows.h>
// bcrypt.h needs the types of windows.h first.
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <system_error>

namespace homofon::platform {

void FillRandomBytes(std::span<std::uint8_t> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ULONG count = static_cast<ULONG>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
    const NTSTATUS status =
        ::BCryptGenRandom(nullptr, bytes.data() + filled, count, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      // An NTSTATUS is no Win32 error code, so it is shown as a number.
      char code[16];
      std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(status));
      throw std::system_error(
          std::make_error_code(std::errc::io_error),
          std::string("cannot read the system's random generator (status ") + code + ")");
    }
    filled += count;
  }
}

void EraseBytes(std::span<std::uint8_t> bytes) noexcept {
  ::SecureZeroMemory(bytes.data(), bytes.size());
}

}  // namespace homofon::platform
