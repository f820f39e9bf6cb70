#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/pe/pe_writer.h"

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

inline const std::vector<HostileCase>& HostileCases() {
  static const std::vector<HostileCase> cases = {
      {"empty file", HostileKind::kEmptyFile},
      {"garbage after MZ", HostileKind::kGarbage},
      {"library cut short", HostileKind::kTruncatedLibrary},
      {"sparse 4 GiB file", HostileKind::kSparseFourGiB},
      {"directory", HostileKind::kDirectory},
      {"FIFO without a writer", HostileKind::kFifoWithoutWriter},
      {"symlink to /dev/zero", HostileKind::kSymlinkToDevZero},
  };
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
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) return false;
      const bool made = ::write(fd, "MZ", 2) == 2 && ::ftruncate(fd, off_t{1} << 32) == 0;
      ::close(fd);
      return made;
    }
    case HostileKind::kDirectory:
      return std::filesystem::create_directory(path);
    case HostileKind::kFifoWithoutWriter:
      return ::mkfifo(path.c_str(), 0600) == 0;
    case HostileKind::kSymlinkToDevZero:
      std::filesystem::create_symlink("/dev/zero", path);
      return true;
  }
  return false;
}

}  // namespace homofon::testing
