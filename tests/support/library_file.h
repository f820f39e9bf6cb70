// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/pe/pe_writer.h"
#include "core/text/utf8_path.h"

namespace homofon::testing {

// Writes a library holding `strings` to `file` in plain steps (remove, open,
// write, close), for tests that need one on disk; the key writer's own way of
// putting libraries in place is tested through WriteKey. A file already
// there is removed first, not overwritten, so whoever still has it open (or
// another name of it) keeps the old bytes. `permissions`
// are set afterwards: on POSIX some tests depend on them, on Windows only the
// owner's write bit means anything. Throws std::system_error when the file
// cannot be written.
inline void WriteLibraryFile(const std::filesystem::path& file, const StringTable& strings,
                             std::filesystem::perms permissions) {
  const std::vector<std::uint8_t> image = BuildStringLibraryImage(strings);
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    if (!out.flush()) {
      throw std::system_error(std::make_error_code(std::errc::io_error),
                              "cannot write " + PathToUtf8(file));
    }
  }
  std::filesystem::permissions(file, permissions);
}

}  // namespace homofon::testing
