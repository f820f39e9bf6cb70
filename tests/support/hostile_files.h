// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/pe/pe_writer.h"
#include "tests/support/special_files.h"

namespace homofon::testing {

// Things that anyone could put beside the program in place of a key library.
enum class HostileKind {
  kEmptyFile,
  kGarbage,
  kTruncatedLibrary,
  kSparseFourGiB,
  kDirectory,
  kFifoWithoutWriter,
  kSymlinkToDevZero,
};

struct HostileCase {
  const char* name;
  HostileKind kind;
};

// What this platform can put there: FIFOs and /dev/zero only on POSIX (the
// Windows devices and pipes are cases of the core's SpecialFiles).
inline const std::vector<HostileCase>& HostileCases() {
  static const std::vector<HostileCase> cases = [] {
    std::vector<HostileCase> all = {
        {"empty file", HostileKind::kEmptyFile},
        {"garbage after MZ", HostileKind::kGarbage},
        {"library cut short", HostileKind::kTruncatedLibrary},
        {"sparse 4 GiB file", HostileKind::kSparseFourGiB},
        {"directory", HostileKind::kDirectory},
    };
    if (HasFifosAndDevices()) {
      all.push_back({"FIFO without a writer", HostileKind::kFifoWithoutWriter});
      all.push_back({"symlink to /dev/zero", HostileKind::kSymlinkToDevZero});
    }
    return all;
  }();
  return cases;
}

// Puts a hostile thing of `kind` at `path`; false when this machine cannot
// make it (a file system without sparse files, say).
inline bool PlaceHostile(HostileKind kind, const std::filesystem::path& path) {
  const auto write = [&path](const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return true;
  };
  switch (kind) {
    case HostileKind::kEmptyFile:
      return write("");
    case HostileKind::kGarbage: {
      std::string bytes = "MZ";
      for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>((i * 7919) >> 3));
      return write(bytes);
    }
    case HostileKind::kTruncatedLibrary: {
      const std::vector<std::uint8_t> image = BuildStringLibraryImage({{1, U"a"}, {2, U"b"}});
      return write(std::string(image.begin(), image.begin() + 300));
    }
    case HostileKind::kSparseFourGiB: {
      std::error_code error;
      write("MZ");
      std::filesystem::resize_file(path, std::uintmax_t{1} << 32, error);
      return !error;
    }
    case HostileKind::kDirectory:
      return std::filesystem::create_directory(path);
    case HostileKind::kFifoWithoutWriter:
      return MakeFifo(path);
    case HostileKind::kSymlinkToDevZero:
      std::filesystem::create_symlink("/dev/zero", path);
      return true;
  }
  return false;
}

}  // namespace homofon::testing
