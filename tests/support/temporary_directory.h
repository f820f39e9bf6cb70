#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace homofon::testing {

// A new, empty directory under the system's temporary directory, its name
// beginning with `prefix`. create_directory reports a name already taken, so
// two tests never share one.
inline std::filesystem::path MakeTemporaryDirectory(std::string_view prefix) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() /
        (std::string(prefix) + "-" + std::to_string(entropy()) + std::to_string(attempt));
    if (std::filesystem::create_directory(candidate)) return candidate;
  }
  throw std::runtime_error("cannot make a temporary directory");
}

}  // namespace homofon::testing
