// SPDX-License-Identifier: GPL-3.0-or-later
// How a command reads an input file: whole and in order, and refused when
// another program changes it while it is read, rather than enciphered as a
// text that never was.
#include "cli/command_input.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/text/utf8_path.h"
#include "tests/support/temporary_directory.h"

namespace homofon::cli {
namespace {

namespace fs = std::filesystem;

std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i * 7 % 26);
  return bytes;
}

void WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(CommandInput, AFileChangedWhileItIsReadIsRefused) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;  // done once the first piece is in
    bool refused;
  };
  const Case cases[] = {
      {"left alone", [](const fs::path&) {}, false},
      {"cut short", [](const fs::path& file) { fs::resize_file(file, 1000); }, true},
      {"added to",
       [](const fs::path& file) {
         std::ofstream(file, std::ios::binary | std::ios::app) << "more";
       },
       true},
      {"rewritten in place",
       [](const fs::path& file) {
         fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
       },
       true},
  };
  const testing::TemporaryDirectory directory;
  // Longer than a piece, so that the change comes between two reads.
  const std::string text = Bytes(3'000'000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = directory.Path() / "input.txt";
    WriteFile(file, text);
    Expected<InputFile> input = InputFile::Open(PathToUtf8(file));
    ASSERT_TRUE(input.has_value());
    std::string read;
    const Expected<void> result = input->ReadPieces(1, true, [&](std::string_view piece) {
      if (read.empty()) c.change(file);
      read += piece;
      return true;
    });
    if (c.refused) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().kind, ErrorKind::kInput);
      EXPECT_EQ(result.error().message,
                "cannot read " + PathToUtf8(file) + ": it changed while it was read");
    } else {
      ASSERT_TRUE(result.has_value()) << result.error().message;
      EXPECT_EQ(read, text);
    }
  }
}

}  // namespace
}  // namespace homofon::cli
