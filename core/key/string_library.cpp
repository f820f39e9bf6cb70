// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/string_library.h"

#include <array>
#include <map>
#include <optional>
#include <utility>

#include "core/pe/pe_reader.h"
#include "core/platform/read_only_file.h"

namespace homofon {
namespace {

// The loaders read identifiers up to 282, which live in blocks 1 to 18; those
// are decoded once when the library opens so that every load after it is a
// lookup. Other blocks are read from the file when asked for.
constexpr std::uint32_t kPreloadedBlocks = 18;

// The limit of 255 counts characters, and a character is one code point, so a
// string outside the Basic Multilingual Plane keeps 255 characters too rather
// than being cut inside a surrogate pair. 255 code points take at most twice
// as many UTF-16 units.
constexpr std::size_t kMaxStringUnits = 2 * kMaxStringLength;

using Block = std::array<Text, pe::kStringsPerBlock>;

Text ToEntry(std::u16string_view units) {
  units = units.substr(0, units.find(u'\0'));
  Text text = DecodeUtf16(units);
  if (text.size() > kMaxStringLength) text.resize(kMaxStringLength);
  return text;
}

Block DecodeBlock(const pe::ImageReader& reader, pe::BlockLocation location,
                  std::string* damage = nullptr) {
  const auto units = pe::ReadStringBlock(reader, location, kMaxStringUnits, damage);
  Block block;
  for (std::size_t slot = 0; slot < block.size(); ++slot) block[slot] = ToEntry(units[slot]);
  return block;
}

}  // namespace

Text EntryAsLibraryGivesIt(TextView stored) {
  Text entry(stored.substr(0, stored.find(U'\0')));
  if (entry.size() > kMaxStringLength) entry.resize(kMaxStringLength);
  return entry;
}

struct StringLibrary::Image {
  explicit Image(platform::ReadOnlyFile opened) : file(std::move(opened)), reader(*file) {}
  explicit Image(std::span<const std::uint8_t> bytes) : reader(bytes) {}
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Before the reader, which reads through it; none for an image in memory.
  std::optional<platform::ReadOnlyFile> file;
  pe::ImageReader reader;
  pe::StringBlockIndex blocks;
  std::map<std::uint32_t, Block> preloaded;
};

StringLibrary::StringLibrary(LibraryFinding finding, std::unique_ptr<Image> image)
    : finding_(std::move(finding)), image_(std::move(image)) {}

StringLibrary::StringLibrary(StringLibrary&&) noexcept = default;
StringLibrary& StringLibrary::operator=(StringLibrary&&) noexcept = default;
StringLibrary::~StringLibrary() = default;

StringLibrary StringLibrary::Open(const std::filesystem::path& directory,
                                  std::string_view file_name) {
  // An empty directory would make a bare name, found in the current directory.
  if (directory.empty()) {
    return StringLibrary({LibraryStatus::kMissing, "the program's own directory is unknown"},
                         nullptr);
  }
  return Open(directory / std::filesystem::path(file_name));
}

StringLibrary StringLibrary::Open(const std::filesystem::path& file) {
  Expected<platform::ReadOnlyFile> opened = platform::ReadOnlyFile::Open(file);
  if (!opened) {
    const LibraryStatus status = opened.error().kind == ErrorKind::kMissing
                                     ? LibraryStatus::kMissing
                                     : LibraryStatus::kUnreadable;
    return StringLibrary({status, std::move(opened.error().message)}, nullptr);
  }
  return Read(std::make_unique<Image>(std::move(*opened)));
}

StringLibrary StringLibrary::FromBytes(std::span<const std::uint8_t> bytes) {
  return Read(std::make_unique<Image>(bytes));
}

StringLibrary StringLibrary::Read(std::unique_ptr<Image> image) {
  LibraryFinding finding{LibraryStatus::kOpen, {}};
  Expected<pe::StringBlockIndex> blocks = pe::FindStringBlocks(image->reader, &finding.damage);
  if (!blocks) {
    return StringLibrary({LibraryStatus::kMalformed, std::move(blocks.error().message)}, nullptr);
  }
  image->blocks = std::move(*blocks);
  for (const auto& [id, location] : image->blocks) {
    if (id > kPreloadedBlocks) break;
    std::string damage;
    image->preloaded.emplace(id, DecodeBlock(image->reader, location, &damage));
    if (!damage.empty() && finding.damage.size() < 8)
      finding.damage.push_back("string block " + std::to_string(id) + ": " + damage);
  }
  return StringLibrary(std::move(finding), std::move(image));
}

Text StringLibrary::LoadString(std::uint32_t id) const {
  if (!image_) return {};
  const std::uint32_t block_id = (id >> 4) + 1;
  const std::uint32_t slot = id & (pe::kStringsPerBlock - 1);
  if (const auto preloaded = image_->preloaded.find(block_id);
      preloaded != image_->preloaded.end()) {
    return preloaded->second[slot];
  }
  const auto location = image_->blocks.find(block_id);
  if (location == image_->blocks.end()) return {};
  return DecodeBlock(image_->reader, location->second)[slot];
}

}  // namespace homofon
