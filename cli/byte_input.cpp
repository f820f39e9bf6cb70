#include "cli/byte_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "cli/messages.h"
#include "core/utf8_path.h"

namespace homofon::cli {

namespace {

bool ReadAll(std::FILE* stream, std::string& bytes) {
  char chunk[1 << 16];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, stream)) > 0) bytes.append(chunk, count);
  return !std::ferror(stream);
}

}  // namespace

std::optional<std::string> ReadStandardInput() {
  std::string bytes;
  if (!ReadAll(stdin, bytes)) {
    ReportError(std::string("cannot read standard input: ") + std::strerror(errno));
    return std::nullopt;
  }
  return bytes;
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
