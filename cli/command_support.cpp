#include "cli/command_support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>

#include "core/program_directory.h"

namespace homofon::cli {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadAll(std::FILE* stream, std::string& bytes) {
  char chunk[1 << 16];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, stream)) > 0) bytes.append(chunk, count);
  return !std::ferror(stream);
}

}  // namespace

void ReportError(std::string_view line) { std::cerr << "homofon-cli: " << line << '\n'; }

void AddKeyOption(CLI::App& command, std::string& directory) {
  command
      .add_option("--key", directory,
                  "Directory of the two key libraries (default: the directory of this "
                  "program's real file, where the window finds its key)")
      ->type_name("DIR");
}

std::filesystem::path KeyDirectory(const std::string& option) {
  return option.empty() ? ProgramDirectory() : std::filesystem::path(option);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    ReportError("cannot read " + file.string() + ": it is a directory");
    return std::nullopt;
  }
  const std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(file.c_str(), "rb"));
  std::string bytes;
  if (!stream || !ReadAll(stream.get(), bytes)) {
    ReportError("cannot read " + file.string() + ": " + std::strerror(errno));
    return std::nullopt;
  }
  return bytes;
}

}  // namespace homofon::cli
