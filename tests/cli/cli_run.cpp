// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli/cli_run.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/text/utf8_path.h"
#include "tests/support/temporary_directory.h"

namespace homofon::testing {

namespace fs = std::filesystem;

// The path is fixed when the tests are compiled, through the HOMOFON_CLI_FILE macro.
fs::path CliPath() { return fs::path(HOMOFON_CLI_FILE); }

CliRun RunCli(const std::vector<std::string>& args, std::string_view input) {
  return RunProgram(CliPath(), args, input);
}

// Binary mode keeps line ends and NUL bytes as stored. A file that cannot be opened gives an empty
// string, just as an empty file does.
std::string ReadBytes(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Throws so that a test does not go on with a setup file that could not be opened.
  if (!stream) throw std::runtime_error("cannot write " + PathToUtf8(file));
}

}  // namespace homofon::testing
