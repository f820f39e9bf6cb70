/*
 * Reads standard input or a file to its end into one string of bytes. Both ways share a loop over
 * 64 KiB chunks, and on failure the bytes read so far are dropped.
 */
#include "cli/byte_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "cli/messages.h"

namespace homofon::cli {

namespace {

struct FileCloser {
  // unique_ptr doesn't call its deleter for a null pointer, so a failed fopen doesn't reach
  // fclose.
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadAll(std::FILE* stream, std::string& bytes) {
  char chunk[1 << 16];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, stream)) > 0) bytes.append(chunk, count);
  // fread gives 0 both at the end and on an error; only ferror tells them apart.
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
  // On some systems fopen succeeds on a directory, hence the test beforehand. With `error` passed,
  // a missing file doesn't throw here but fails in fopen.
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
