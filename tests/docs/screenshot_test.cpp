// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/cipher/commands.h"
#include "core/key/sha256.h"
#include "core/text/line_list.h"
#include "core/text/text.h"

namespace homofon {
namespace {

namespace fs = std::filesystem;

const fs::path kDocs = HOMOFON_DOCS_DIR;

std::string ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

Text ReadText(const fs::path& path) {
  const Expected<Text> decoded = DecodeUtf8(ReadBytes(path));
  EXPECT_TRUE(decoded.has_value()) << path;
  return decoded.value_or(Text());
}

// A record as scripts/screenshot-record writes it: comment lines, then
// "picture WIDTH HEIGHT SHA256", then for each area "MemoN COUNT" and COUNT
// lines, which joined with LF are the area's text.
struct Record {
  unsigned width = 0, height = 0;
  std::string digest;
  std::vector<Text> areas;
};

Record ReadRecord(const fs::path& path) {
  std::vector<Text> lines = MemoryLineList(ReadText(path)).Lines();
  Record record;
  std::size_t at = 0;
  while (at < lines.size() && !lines[at].empty() && lines[at][0] == U'#') ++at;
  if (at == lines.size()) return record;
  std::istringstream picture(EncodeUtf8(lines[at++]));
  std::string word;
  picture >> word >> record.width >> record.height >> record.digest;
  EXPECT_EQ(word, "picture");
  while (at < lines.size()) {
    std::istringstream head(EncodeUtf8(lines[at++]));
    std::size_t count = 0;
    head >> word >> count;
    EXPECT_EQ(word, "Memo" + std::to_string(record.areas.size() + 1));
    if (count == 0 || count > lines.size() - at) {
      ADD_FAILURE() << path << ": " << word << " has " << count << " lines, the record fewer";
      break;
    }
    Text area;
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) area.push_back(U'\n');
      area += lines[at++];
    }
    record.areas.push_back(area);
  }
  return record;
}

// The size a PNG states in its header.
std::pair<unsigned, unsigned> PictureSize(const std::string& png) {
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 ||
      png.compare(12, 4, "IHDR") != 0) {
    return {0, 0};
  }
  const auto number = [&png](std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  return {number(16), number(20)};
}

struct ScreenshotCase {
  const char* picture;
  const char* record;
};

class ScreenshotTest : public ::testing::TestWithParam<ScreenshotCase> {};

// The lengths of the lines of `text`.
std::vector<std::size_t> LineLengths(const Text& text) {
  std::vector<std::size_t> lengths;
  for (const Text& line : MemoryLineList(text).Lines()) lengths.push_back(line.size());
  return lengths;
}

// The picture is the one its record was written with, and its areas hold the
// committed text, codes of it under the default key (each run draws its own,
// so the record's are checked by what they decode to and by their shape),
// and what "Dekoduj" makes of those codes.
TEST_P(ScreenshotTest, AreasHoldWhatThisBuildGivesForTheCommittedText) {
  const std::string png = ReadBytes(kDocs / GetParam().picture);
  const Record record = ReadRecord(kDocs / GetParam().record);
  EXPECT_EQ(PictureSize(png), std::make_pair(record.width, record.height));
  EXPECT_EQ(Sha256Hex(png), record.digest) << "remake the picture and its record together";
  ASSERT_EQ(record.areas.size(), 3u);

  const Text input = ReadText(kDocs / "screenshot-input.txt");
  EXPECT_EQ(record.areas[0], input);
  CipherState state;
  MemoryLineList codes;
  EncodeCommand(state, HOMOFON_BIN_DIR, MemoryLineList(input), codes);
  EXPECT_EQ(LineLengths(record.areas[1]), LineLengths(codes.ToText()));
  MemoryLineList decoded;
  DecodeCommand(state, HOMOFON_BIN_DIR, codes, decoded);
  EXPECT_EQ(record.areas[2], decoded.ToText());
  MemoryLineList decoded_record;
  DecodeCommand(state, HOMOFON_BIN_DIR, MemoryLineList(record.areas[1]), decoded_record);
  EXPECT_EQ(record.areas[2], decoded_record.ToText());
}

INSTANTIATE_TEST_SUITE_P(Pictures, ScreenshotTest,
                         ::testing::Values(ScreenshotCase{"screenshot.png", "screenshot-areas.txt"},
                                           ScreenshotCase{"screenshot-windows.png",
                                                          "screenshot-windows-areas.txt"}),
                         [](const auto& info) {
                           return std::string(info.param.picture) == "screenshot.png" ? "Linux"
                                                                                      : "Windows";
                         });

}  // namespace
}  // namespace homofon
