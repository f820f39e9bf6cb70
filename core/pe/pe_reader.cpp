// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pe/pe_reader.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace homofon::pe {
namespace {

// A directory holds at most 4,096 string blocks (16-bit string ids, 16 per
// block); anything far beyond that is not a library worth reading.
constexpr std::uint32_t kMaxDirectoryEntries = 8192;
// All directories of one walk together; bounds the work a crafted tree can ask for.
constexpr std::uint32_t kMaxEntriesPerWalk = 1 << 16;
// Our libraries' resource sections are a few KiB; a larger one is read piecemeal.
constexpr std::uint64_t kMaxPrefetch = 1 << 20;
constexpr std::uint32_t kMaxResourceId = 0xFFFF;
constexpr std::uint32_t kOptionalHeaderOffset = 4 + kFileHeaderSize;  // after "PE\0\0"

std::uint16_t LoadU16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

std::uint32_t LoadU32(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool ReadU16(const ImageReader& reader, std::uint64_t offset, std::uint16_t& value) {
  std::uint8_t bytes[2];
  if (!reader.Read(offset, bytes, sizeof bytes)) return false;
  value = LoadU16(bytes);
  return true;
}

bool ReadU32(const ImageReader& reader, std::uint64_t offset, std::uint32_t& value) {
  std::uint8_t bytes[4];
  if (!reader.Read(offset, bytes, sizeof bytes)) return false;
  value = LoadU32(bytes);
  return true;
}

struct Section {
  std::uint32_t virtual_address;
  std::uint32_t virtual_size;
  std::uint32_t raw_size;
  std::uint32_t raw_pointer;
};

struct Headers {
  std::vector<Section> sections;
  std::uint32_t resource_rva;
};

// Gives nothing, with `why` set to `reason`: the walk's way of failing.
// Why the file is no PE image with a string table, in words.
tl::unexpected<Error> Malformed(const char* reason) { return Fail(ErrorKind::kInput, reason); }

Expected<Headers> ReadHeaders(const ImageReader& reader) {
  std::uint16_t dos_magic = 0;
  std::uint32_t lfanew = 0;
  if (!ReadU16(reader, 0, dos_magic) || dos_magic != kDosMagic) {
    return Malformed("it does not begin as a Windows library does (no MZ header)");
  }
  if (!ReadU32(reader, kDosLfanewOffset, lfanew)) {
    return Malformed("the file ends inside its MZ header");
  }
  const std::uint64_t pe = lfanew;
  std::uint32_t signature = 0;
  std::uint8_t file_header[kFileHeaderSize];
  if (!ReadU32(reader, pe, signature)) {
    return Malformed("its PE header would lie past the end of the file");
  }
  if (signature != kPeSignature) return Malformed("it has no PE signature where its header points");
  if (!reader.Read(pe + 4, file_header, sizeof file_header)) {
    return Malformed("the file ends inside its PE file header");
  }
  const std::uint16_t section_count = LoadU16(file_header + kFileHeaderSectionCountOffset);
  const std::uint16_t optional_size = LoadU16(file_header + kFileHeaderOptionalSizeOffset);
  if (section_count == 0) return Malformed("it has no sections");
  if (section_count > kMaxSections) return Malformed("it claims more sections than Windows allows");

  const std::uint64_t optional = pe + kOptionalHeaderOffset;
  std::uint16_t optional_magic = 0;
  if (!ReadU16(reader, optional, optional_magic)) {
    return Malformed("the file ends before its optional header");
  }
  std::uint32_t rva_count_offset = 0;
  std::uint32_t directories_offset = 0;
  if (optional_magic == kOptionalMagicPe32) {
    rva_count_offset = kRvaCountOffsetPe32;
    directories_offset = kDataDirectoriesOffsetPe32;
  } else if (optional_magic == kOptionalMagicPe32Plus) {
    rva_count_offset = kRvaCountOffsetPe32Plus;
    directories_offset = kDataDirectoriesOffsetPe32Plus;
  } else {
    return Malformed("its optional header is neither PE32 nor PE32+");
  }
  // The resource entry must lie inside the optional header that the file
  // header declares, not merely inside the file.
  const std::uint32_t resource_entry =
      directories_offset + kResourceDirectoryIndex * kDataDirectorySize;
  std::uint32_t rva_count = 0;
  Headers headers{};
  if (resource_entry + kDataDirectorySize > optional_size ||
      !ReadU32(reader, optional + rva_count_offset, rva_count) ||
      rva_count <= kResourceDirectoryIndex ||
      !ReadU32(reader, optional + resource_entry, headers.resource_rva)) {
    return Malformed("its optional header has no entry for resources");
  }
  if (headers.resource_rva == 0) return Malformed("it holds no resources");

  std::vector<std::uint8_t> table(std::size_t{section_count} * kSectionHeaderSize);
  if (!reader.Read(optional + optional_size, table.data(), table.size())) {
    return Malformed("its section table runs past the end of the file");
  }
  headers.sections.reserve(section_count);
  for (std::size_t i = 0; i < section_count; ++i) {
    const std::uint8_t* header = table.data() + i * kSectionHeaderSize;
    headers.sections.push_back({LoadU32(header + kSectionVirtualAddressOffset),
                                LoadU32(header + kSectionVirtualSizeOffset),
                                LoadU32(header + kSectionRawSizeOffset),
                                LoadU32(header + kSectionRawPointerOffset)});
  }
  return headers;
}

// Where `rva` lies in the file, and how many bytes of its section the file
// really holds from there on. An address in a section's zero-filled tail maps
// to no bytes at all.
std::optional<BlockLocation> MapRva(const std::vector<Section>& sections, std::uint32_t rva,
                                    std::uint64_t file_size) {
  for (const Section& section : sections) {
    const std::uint64_t extent = std::max(section.virtual_size, section.raw_size);
    if (rva < section.virtual_address || rva - section.virtual_address >= extent) continue;
    const std::uint64_t delta = rva - section.virtual_address;
    if (delta >= section.raw_size) return BlockLocation{};
    const std::uint64_t offset = std::uint64_t{section.raw_pointer} + delta;
    const std::uint64_t in_file = offset < file_size ? file_size - offset : 0;
    return BlockLocation{offset, std::min<std::uint64_t>(section.raw_size - delta, in_file)};
  }
  return std::nullopt;
}

struct DirectoryEntry {
  std::uint32_t name;    // an integer id, or a string name when the flag bit is set
  std::uint32_t target;  // a subdirectory when the flag bit is set, else a data entry
};

struct DataEntry {
  std::uint32_t rva;
  std::uint32_t size;
};

// The resource tree, read from the bytes its section holds in the file. All
// offsets inside it count from the root directory.
class ResourceTree {
 public:
  ResourceTree(const ImageReader& reader, BlockLocation root) : reader_(reader), root_(root) {}

  // Whether some directory claimed more entries than its section holds.
  bool Truncated() const { return truncated_; }

  // The entries of the directory at `offset`; empty optional when it lies
  // outside the section, was read before (the tree would loop), or the walk
  // has spent its budget. A directory that claims more entries than its
  // section holds yields those that are there.
  std::optional<std::vector<DirectoryEntry>> Directory(std::uint32_t offset) {
    if (std::uint64_t{offset} + kResourceTableSize > root_.size) return std::nullopt;
    if (!visited_.insert(offset).second) return std::nullopt;
    std::uint8_t header[kResourceTableSize];
    if (!reader_.Read(root_.offset + offset, header, sizeof header)) return std::nullopt;
    const std::uint64_t room = (root_.size - offset - kResourceTableSize) / kResourceEntrySize;
    const std::uint64_t claimed = std::uint64_t{LoadU16(header + kResourceNamedCountOffset)} +
                                  LoadU16(header + kResourceIdCountOffset);
    if (claimed > room) truncated_ = true;
    const std::uint32_t count = static_cast<std::uint32_t>(
        std::min<std::uint64_t>({claimed, kMaxDirectoryEntries, budget_, room}));
    budget_ -= count;
    std::vector<std::uint8_t> bytes(std::size_t{count} * kResourceEntrySize);
    if (!reader_.Read(root_.offset + offset + kResourceTableSize, bytes.data(), bytes.size())) {
      return std::nullopt;
    }
    std::vector<DirectoryEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
      entries[i] = {LoadU32(&bytes[i * kResourceEntrySize]),
                    LoadU32(&bytes[i * kResourceEntrySize + 4])};
    }
    return entries;
  }

  std::optional<DataEntry> Data(std::uint32_t offset) const {
    std::uint8_t bytes[kResourceDataEntrySize];
    if (std::uint64_t{offset} + sizeof bytes > root_.size ||
        !reader_.Read(root_.offset + offset, bytes, sizeof bytes)) {
      return std::nullopt;
    }
    return DataEntry{LoadU32(bytes), LoadU32(bytes + 4)};
  }

 private:
  const ImageReader& reader_;
  BlockLocation root_;
  std::set<std::uint32_t> visited_;
  std::uint32_t budget_ = kMaxEntriesPerWalk;
  bool truncated_ = false;
};

void NoteDamage(std::vector<std::string>* damage, std::string what) {
  // A crafted file could have thousands of faults; the first few say enough.
  constexpr std::size_t kMaxNoted = 8;
  if (damage != nullptr && damage->size() < kMaxNoted) damage->push_back(std::move(what));
}

std::string BlockName(std::uint32_t id) { return "string block " + std::to_string(id); }

bool IsSubdirectory(const DirectoryEntry& entry) {
  return (entry.target & kResourceSubdirectoryFlag) != 0;
}

bool HasIntegerId(const DirectoryEntry& entry) {
  return (entry.name & kResourceSubdirectoryFlag) == 0 && entry.name <= kMaxResourceId;
}

std::uint32_t SubdirectoryOffset(const DirectoryEntry& entry) {
  return entry.target & ~kResourceSubdirectoryFlag;
}

}  // namespace

bool ImageReader::Read(std::uint64_t offset, void* out, std::size_t length) const {
  if (length > file_size_ || offset > file_size_ - length) return false;
  if (file_ == nullptr) {
    if (length > 0) std::memcpy(out, memory_.data() + offset, length);
    return true;
  }
  if (offset >= cache_offset_ && offset - cache_offset_ <= cache_.size() &&
      length <= cache_.size() - (offset - cache_offset_)) {
    if (length > 0) std::memcpy(out, cache_.data() + (offset - cache_offset_), length);
    return true;
  }
  return file_->ReadAt(offset, out, length);
}

void ImageReader::Prefetch(std::uint64_t offset, std::uint64_t length) {
  if (file_ == nullptr) return;  // already in memory
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(length, kMaxPrefetch)));
  cache_.clear();
  if (Read(offset, bytes.data(), bytes.size())) {
    cache_ = std::move(bytes);
    cache_offset_ = offset;
  }
}

Expected<StringBlockIndex> FindStringBlocks(ImageReader& reader, std::vector<std::string>* damage) {
  const Expected<Headers> headers = ReadHeaders(reader);
  if (!headers) return tl::unexpected(headers.error());
  const std::optional<BlockLocation> root =
      MapRva(headers->sections, headers->resource_rva, reader.FileSize());
  if (!root) return Malformed("its resources lie outside every section");
  if (root->size < kResourceTableSize) {
    return Malformed("its resource directory runs past the end of the file");
  }
  reader.Prefetch(root->offset, root->size);

  // The tree has exactly three levels (type, block id, language); nothing
  // deeper is ever followed, which is the depth limit.
  ResourceTree tree(reader, *root);
  const auto types = tree.Directory(0);
  if (!types) return Malformed("its resource directory cannot be read");
  const auto string_type = std::find_if(types->begin(), types->end(), [](const auto& entry) {
    return entry.name == kResourceTypeString && IsSubdirectory(entry);
  });
  if (string_type == types->end()) return Malformed("it holds no string table");
  const auto blocks = tree.Directory(SubdirectoryOffset(*string_type));
  if (!blocks) return Malformed("the directory of its string table cannot be read");

  StringBlockIndex index;
  for (const DirectoryEntry& block : *blocks) {
    if (!HasIntegerId(block) || block.name == 0 || !IsSubdirectory(block)) {
      NoteDamage(damage, "its string table has an entry that is not a numbered string block");
      continue;
    }
    if (index.contains(block.name)) {
      NoteDamage(damage, "its string table lists " + BlockName(block.name) + " twice");
      continue;
    }
    const auto languages = tree.Directory(SubdirectoryOffset(block));
    if (!languages) {
      NoteDamage(damage, "the languages of " + BlockName(block.name) + " cannot be read");
      continue;
    }
    // Neutral is language 0, so the lowest id is also the neutral one when present.
    const DirectoryEntry* chosen = nullptr;
    for (const DirectoryEntry& language : *languages) {
      if (!HasIntegerId(language) || IsSubdirectory(language)) continue;
      if (chosen == nullptr || language.name < chosen->name) chosen = &language;
    }
    if (chosen == nullptr) {
      NoteDamage(damage, BlockName(block.name) + " has no language");
      continue;
    }
    const std::optional<DataEntry> data = tree.Data(chosen->target);
    if (!data) {
      NoteDamage(damage,
                 "the data entry of " + BlockName(block.name) + " lies outside its section");
      continue;
    }
    std::optional<BlockLocation> location = MapRva(headers->sections, data->rva, reader.FileSize());
    if (!location) {
      NoteDamage(damage, BlockName(block.name) + " lies outside every section");
      continue;
    }
    if (location->size < data->size) {
      NoteDamage(damage, BlockName(block.name) + " is cut short: it has " +
                             std::to_string(data->size) + " bytes, the file holds " +
                             std::to_string(location->size) + " of them");
    }
    location->size = std::min<std::uint64_t>(location->size, data->size);
    index.emplace(block.name, *location);
  }
  if (tree.Truncated()) {
    NoteDamage(damage, "a directory of its resources claims more entries than its section holds");
  }
  return index;
}

std::array<std::u16string, kStringsPerBlock> ReadStringBlock(const ImageReader& reader,
                                                             BlockLocation block,
                                                             std::size_t max_units,
                                                             std::string* damage) {
  std::array<std::u16string, kStringsPerBlock> strings;
  std::vector<std::uint8_t> bytes;
  std::uint64_t position = 0;  // invariant: position <= block.size
  std::size_t slot = 0;
  const auto note = [damage](std::string what) {
    if (damage != nullptr) *damage = std::move(what);
  };
  for (std::u16string& string : strings) {
    std::uint16_t length = 0;
    if (block.size - position < 2 || !ReadU16(reader, block.offset + position, length)) {
      note("it ends after " + std::to_string(slot) + " of its 16 strings");
      break;
    }
    const std::uint64_t end = position + 2 + 2 * std::uint64_t{length};
    if (end > block.size) {
      note("its string " + std::to_string(slot) + " runs past the end of the block");
      break;
    }
    const std::size_t units = std::min<std::size_t>(length, max_units);
    bytes.resize(units * 2);
    if (!reader.Read(block.offset + position + 2, bytes.data(), bytes.size())) break;
    string.resize(units);
    for (std::size_t i = 0; i < units; ++i)
      string[i] = static_cast<char16_t>(LoadU16(&bytes[2 * i]));
    position = end;
    ++slot;
  }
  return strings;
}

}  // namespace homofon::pe
