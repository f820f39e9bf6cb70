#include "core/string_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <map>
#include <utility>

#include "core/pe/pe_reader.h"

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

Block DecodeBlock(const pe::ImageReader& reader, pe::BlockLocation location) {
  const auto units = pe::ReadStringBlock(reader, location, kMaxStringUnits);
  Block block;
  for (std::size_t slot = 0; slot < block.size(); ++slot) block[slot] = ToEntry(units[slot]);
  return block;
}

}  // namespace

struct StringLibrary::Image {
  Image(int file, std::uint64_t size) : fd(file), reader(file, size) {}
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  ~Image() { ::close(fd); }

  int fd;
  pe::ImageReader reader;
  pe::StringBlockIndex blocks;
  std::map<std::uint32_t, Block> preloaded;
};

StringLibrary::StringLibrary(LibraryStatus status, std::unique_ptr<Image> image)
    : status_(status), image_(std::move(image)) {}

StringLibrary::StringLibrary(StringLibrary&&) noexcept = default;
StringLibrary& StringLibrary::operator=(StringLibrary&&) noexcept = default;
StringLibrary::~StringLibrary() = default;

StringLibrary StringLibrary::Open(const std::filesystem::path& directory,
                                  std::string_view file_name) {
  // An empty directory would make a bare name, found in the current directory.
  if (directory.empty()) return StringLibrary(LibraryStatus::kMissing, nullptr);
  return Open(directory / std::filesystem::path(file_name));
}

StringLibrary StringLibrary::Open(const std::filesystem::path& file) {
  // Non-blocking, so that a FIFO with no writer opens at once and is then
  // turned away as not a regular file instead of hanging the caller.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    return StringLibrary(missing ? LibraryStatus::kMissing : LibraryStatus::kUnreadable, nullptr);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    ::close(fd);
    return StringLibrary(LibraryStatus::kUnreadable, nullptr);
  }
  auto image = std::make_unique<Image>(fd, static_cast<std::uint64_t>(info.st_size));
  std::optional<pe::StringBlockIndex> blocks = pe::FindStringBlocks(image->reader);
  if (!blocks) return StringLibrary(LibraryStatus::kMalformed, nullptr);
  image->blocks = std::move(*blocks);
  for (const auto& [id, location] : image->blocks) {
    if (id > kPreloadedBlocks) break;
    image->preloaded.emplace(id, DecodeBlock(image->reader, location));
  }
  return StringLibrary(LibraryStatus::kOpen, std::move(image));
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
