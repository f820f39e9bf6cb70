#include "cli/command_support.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "core/program_directory.h"
#include "core/utf8_path.h"

namespace homofon::cli {

void ReportError(std::string_view line) { std::cerr << "homofon-cli: " << line << '\n'; }

void AddKeyOption(CLI::App& command, std::string& directory) {
  command
      .add_option("--key", directory,
                  "Directory of the two key libraries (default: the directory of this "
                  "program's real file, where the window finds its key)")
      ->type_name("DIR");
}

std::filesystem::path KeyDirectory(const std::string& option) {
  return option.empty() ? ProgramDirectory() : PathFromUtf8(option);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    ReportError("cannot read " + PathToUtf8(file) + ": it is a directory");
    return std::nullopt;
  }
  // A file stream opens the path by its native name (UTF-16 on Windows), where
  // fopen would take it through the locale's narrow encoding.
  std::ifstream stream(file, std::ios::binary);
  std::string bytes;
  char chunk[1 << 16];
  while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
    bytes.append(chunk, static_cast<std::size_t>(stream.gcount()));
  }
  if (!stream.is_open() || stream.bad()) {
    ReportError("cannot read " + PathToUtf8(file) + ": " + std::strerror(errno));
    return std::nullopt;
  }
  return bytes;
}

}  // namespace homofon::cli
