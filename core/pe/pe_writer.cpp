// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/pe/pe_writer.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "core/pe/pe_format.h"

namespace homofon {
namespace {

// What goes into the optional header: the usual values for a 32-bit DLL.
constexpr std::uint32_t kImageBaseDll = 0x10000000;
constexpr std::uint32_t kSectionAlignment = 0x1000;
constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint16_t kSubsystemWindowsGui = 2;
constexpr std::uint16_t kDllDynamicBase = 0x0040;
constexpr std::uint16_t kDllNxCompat = 0x0100;
constexpr std::uint16_t kDllNoSeh = 0x0400;

// Where each part of the image goes. The headers fit in the first file-aligned
// block, and the one section starts at the first section-aligned address.
constexpr std::uint32_t kPeHeaderOffset = 0x40;
// Each data directory is 8 bytes, an RVA and a size, so with the standard PE32 numbers this is 96
// + 16 * 8 = 224. The file header stores this value, and readers such as ReadHeaders add it to
// find the section table.
constexpr std::uint32_t kOptionalHeaderSize =
    pe::kDataDirectoriesOffsetPe32 + pe::kDataDirectoryCount * 8;
constexpr std::uint32_t kSectionTableOffset =
    kPeHeaderOffset + 4 + pe::kFileHeaderSize + kOptionalHeaderSize;
// The section has two addresses: 0x1000 once loaded and 0x200 in the file. The section header
// records both, and a reader goes from one to the other by adding the distance from the section's
// start.
constexpr std::uint32_t kRsrcRva = kSectionAlignment;
constexpr std::uint32_t kRsrcFileOffset = kFileAlignment;
// With the standard header sizes the section table starts at 0x138 and its one 40-byte entry ends
// at 0x160. A second section or longer headers must still end by 0x200, or the resource bytes
// would overwrite them.
static_assert(kSectionTableOffset + pe::kSectionHeaderSize <= kRsrcFileOffset);

// Windows addresses a string by a 16-bit identifier, and each string carries a
// 16-bit length.
constexpr std::uint32_t kMaxStringId = 0xFFFF;
constexpr std::size_t kMaxStringUnits = 0xFFFF;

// Rounds up to a multiple of `alignment`, which must not be zero: 0x201 becomes 0x400 for 0x200,
// while 0x200 and 0 stay as they are. The sum before the division has to fit in 32 bits.
constexpr std::uint32_t AlignUp(std::uint32_t value, std::uint32_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Writes little-endian fields at fixed offsets into a buffer that is already
// large enough, so the layout code reads like the format's tables.
class ImageBuffer {
 public:
  explicit ImageBuffer(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  void Put16(std::size_t offset, std::uint16_t value) {
    // `at` throws std::out_of_range on an offset past the end, so a wrong layout sum stops the
    // build instead of writing outside the buffer.
    bytes_.at(offset) = static_cast<std::uint8_t>(value);
    bytes_.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
  }
  void Put32(std::size_t offset, std::uint32_t value) {
    Put16(offset, static_cast<std::uint16_t>(value));
    Put16(offset + 2, static_cast<std::uint16_t>(value >> 16));
  }

 private:
  std::vector<std::uint8_t>& bytes_;
};

// One RT_STRING block: 16 length-prefixed UTF-16LE strings, absent ones as a
// zero length.
struct StringBlock {
  std::uint32_t id = 0;
  std::vector<std::uint8_t> data;
};

// Walks the table once with a single iterator, which needs ascending identifiers: an identifier
// out of order would open a second block with the same number. Blocks in which no identifier falls
// are not made, and an empty table gives no blocks.
std::vector<StringBlock> BuildStringBlocks(const StringTable& strings) {
  std::vector<StringBlock> blocks;
  auto next = strings.begin();
  while (next != strings.end()) {
    // Testing the first identifier of each block is enough. 65536 is a multiple of 16, so a block
    // that begins within 16 bits also ends within them.
    if (next->first > kMaxStringId) {
      throw std::invalid_argument("string identifier " + std::to_string(next->first) +
                                  " does not fit in 16 bits");
    }
    // Block numbers start at 1. Identifier 100 gives block 100 / 16 + 1 = 7, whose first
    // identifier is 96, so the string lands in slot 4.
    const std::uint32_t block_id = next->first / pe::kStringsPerBlock + 1;
    const std::uint32_t first_id = (block_id - 1) * pe::kStringsPerBlock;
    StringBlock block{block_id, {}};
    for (std::uint32_t slot = 0; slot < pe::kStringsPerBlock; ++slot) {
      std::u16string units;
      // The iterator moves on only when its identifier matches the slot; otherwise the slot stays
      // empty and is written as a bare zero length. A string that encodes to nothing therefore
      // looks the same as an absent one.
      if (next != strings.end() && next->first == first_id + slot) {
        units = EncodeUtf16(next->second);
        ++next;
      }
      // Must come before the length is split into two bytes, which would silently drop its higher
      // bits.
      if (units.size() > kMaxStringUnits) {
        throw std::invalid_argument("string " + std::to_string(first_id + slot) +
                                    " is longer than 65535 UTF-16 units");
      }
      const std::size_t length = units.size();
      block.data.push_back(static_cast<std::uint8_t>(length));
      block.data.push_back(static_cast<std::uint8_t>(length >> 8));
      for (const char16_t unit : units) {
        block.data.push_back(static_cast<std::uint8_t>(unit));
        block.data.push_back(static_cast<std::uint8_t>(unit >> 8));
      }
    }
    blocks.push_back(std::move(block));
  }
  return blocks;
}

void PutResourceTable(ImageBuffer& out, std::size_t offset, std::uint16_t id_entries) {
  // Characteristics, time stamp and version stay zero; no named entries.
  out.Put16(offset + pe::kResourceIdCountOffset, id_entries);
}

void PutResourceEntry(ImageBuffer& out, std::size_t offset, std::uint32_t id,
                      std::uint32_t target) {
  out.Put32(offset, id);
  out.Put32(offset + 4, target);
}

// The .rsrc section: type table -> one table of blocks -> one language table per
// block -> data entries -> the blocks themselves. Offsets are section-relative,
// except the data entries' addresses, which are RVAs.
std::vector<std::uint8_t> BuildResourceSection(const std::vector<StringBlock>& blocks) {
  const auto block_count = static_cast<std::uint32_t>(blocks.size());
  const std::uint32_t type_table = 0;
  // For two blocks, with the format's 16-byte tables, 8-byte entries and 16-byte data entries, the
  // block table starts at 24, the language tables at 56, the data entries at 104 and the strings
  // at 136.
  const std::uint32_t block_table = type_table + pe::kResourceTableSize + pe::kResourceEntrySize;
  const std::uint32_t language_tables =
      block_table + pe::kResourceTableSize + block_count * pe::kResourceEntrySize;
  const std::uint32_t language_table_size = pe::kResourceTableSize + pe::kResourceEntrySize;
  const std::uint32_t data_entries = language_tables + block_count * language_table_size;
  std::uint32_t data_offset = data_entries + block_count * pe::kResourceDataEntrySize;

  std::vector<std::uint32_t> block_offsets;
  for (const StringBlock& block : blocks) {
    // A block's length is even but need not be a multiple of 4: one of 34 bytes at 136 ends at
    // 170, and the next starts at 172. The gap keeps the zeros the section is created with.
    data_offset = AlignUp(data_offset, 4);
    block_offsets.push_back(data_offset);
    data_offset += static_cast<std::uint32_t>(block.data.size());
  }

  std::vector<std::uint8_t> section(data_offset, 0);
  ImageBuffer out(section);
  PutResourceTable(out, type_table, 1);
  PutResourceEntry(out, type_table + pe::kResourceTableSize, pe::kResourceTypeString,
                   block_table | pe::kResourceSubdirectoryFlag);
  // Entries with integer ids have to be in ascending order in a resource directory; the blocks
  // already come that way from BuildStringBlocks.
  PutResourceTable(out, block_table, static_cast<std::uint16_t>(block_count));
  for (std::uint32_t i = 0; i < block_count; ++i) {
    const std::uint32_t language_table = language_tables + i * language_table_size;
    const std::uint32_t data_entry = data_entries + i * pe::kResourceDataEntrySize;
    PutResourceEntry(out, block_table + pe::kResourceTableSize + i * pe::kResourceEntrySize,
                     blocks[i].id, language_table | pe::kResourceSubdirectoryFlag);
    PutResourceTable(out, language_table, 1);
    // The target goes without the subdirectory flag, which marks it as a data entry and ends the
    // tree at its third level.
    PutResourceEntry(out, language_table + pe::kResourceTableSize, pe::kLanguageNeutral,
                     data_entry);
    // A block at section offset 136 (0x88) gets the address 0x1088. The size beside it leaves out
    // the alignment gap.
    out.Put32(data_entry, kRsrcRva + block_offsets[i]);
    out.Put32(data_entry + 4, static_cast<std::uint32_t>(blocks[i].data.size()));
    std::copy(blocks[i].data.begin(), blocks[i].data.end(), section.begin() + block_offsets[i]);
  }
  return section;
}

// The image checksum as the Windows loader computes it for drivers and system
// libraries: a 16-bit ones'-complement-style sum over the file, with the
// checksum field itself counted as zero, plus the file length.
std::uint32_t ImageChecksum(const std::vector<std::uint8_t>& image, std::size_t checksum_offset) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i + 1 < image.size(); i += 2) {
    if (i == checksum_offset || i == checksum_offset + 2) continue;
    sum += static_cast<std::uint32_t>(image[i] | image[i + 1] << 8);
    // Folding the carry back after every addition keeps the sum within 16 bits: 0xFFFF + 2 =
    // 0x10001 becomes 2.
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  if (image.size() % 2 != 0) {
    // A last byte without a partner counts as the low half of a word whose high half is zero.
    sum += image.back();
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return static_cast<std::uint32_t>(sum + image.size());
}

}  // namespace

// Strings that cannot be stored make BuildStringBlocks throw std::invalid_argument before any of
// the image is laid out. An empty table still gives a complete image, whose block table has no
// entries.
std::vector<std::uint8_t> BuildStringLibraryImage(const StringTable& strings) {
  const std::vector<std::uint8_t> section = BuildResourceSection(BuildStringBlocks(strings));
  const auto section_size = static_cast<std::uint32_t>(section.size());
  const std::uint32_t raw_size = AlignUp(section_size, kFileAlignment);

  // Everything starts as zero, so header fields not set below, and the padding after the section,
  // are zero in the file.
  std::vector<std::uint8_t> image(kRsrcFileOffset + raw_size, 0);
  ImageBuffer out(image);

  out.Put16(0, pe::kDosMagic);
  out.Put32(pe::kDosLfanewOffset, kPeHeaderOffset);

  out.Put32(kPeHeaderOffset, pe::kPeSignature);
  const std::uint32_t file_header = kPeHeaderOffset + 4;
  out.Put16(file_header + pe::kFileHeaderMachineOffset, pe::kMachineI386);
  out.Put16(file_header + pe::kFileHeaderSectionCountOffset, 1);
  // Time stamp left zero so that the same key always builds the same bytes.
  out.Put16(file_header + pe::kFileHeaderOptionalSizeOffset,
            static_cast<std::uint16_t>(kOptionalHeaderSize));
  out.Put16(
      file_header + pe::kFileHeaderCharacteristicsOffset,
      pe::kCharacteristicExecutable | pe::kCharacteristic32BitMachine | pe::kCharacteristicDll);

  const std::uint32_t optional = file_header + pe::kFileHeaderSize;
  out.Put16(optional + pe::kOptionalMagicOffset, pe::kOptionalMagicPe32);
  out.Put32(optional + pe::kInitializedDataSizeOffset, raw_size);
  out.Put32(optional + pe::kBaseOfDataOffsetPe32, kRsrcRva);  // no code, no entry point
  out.Put32(optional + pe::kImageBaseOffsetPe32, kImageBaseDll);
  out.Put32(optional + pe::kSectionAlignmentOffset, kSectionAlignment);
  out.Put32(optional + pe::kFileAlignmentOffset, kFileAlignment);
  out.Put16(optional + pe::kOperatingSystemVersionOffset, 6);  // 6.0
  out.Put16(optional + pe::kSubsystemVersionOffset, 6);        // 6.0
  // Counts memory, not file bytes, and so rounds to whole section alignments: a section of 0x300
  // bytes gives 0x1000 + 0x1000 = 0x2000.
  out.Put32(optional + pe::kImageSizeOffset, kRsrcRva + AlignUp(section_size, kSectionAlignment));
  out.Put32(optional + pe::kHeadersSizeOffset, kRsrcFileOffset);
  out.Put16(optional + pe::kSubsystemOffset, kSubsystemWindowsGui);
  // Loading at another base needs no relocations, since the resource data entries hold RVAs and
  // not absolute addresses.
  out.Put16(optional + pe::kDllCharacteristicsOffset, kDllDynamicBase | kDllNxCompat | kDllNoSeh);
  out.Put32(optional + pe::kStackReserveOffsetPe32, 0x100000);
  out.Put32(optional + pe::kStackCommitOffsetPe32, 0x1000);
  out.Put32(optional + pe::kHeapReserveOffsetPe32, 0x100000);
  out.Put32(optional + pe::kHeapCommitOffsetPe32, 0x1000);
  out.Put32(optional + pe::kRvaCountOffsetPe32, pe::kDataDirectoryCount);
  const std::uint32_t resource_directory = optional + pe::kDataDirectoriesOffsetPe32 +
                                           pe::kResourceDirectoryIndex * pe::kDataDirectorySize;
  out.Put32(resource_directory, kRsrcRva);
  out.Put32(resource_directory + 4, section_size);

  const std::uint32_t section_header = kSectionTableOffset;
  // The name field is exactly eight bytes, padded with zeros.
  const char name[pe::kSectionNameSize] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
  std::copy(std::begin(name), std::end(name), image.begin() + section_header);
  // The virtual size is the exact length, while the raw size is rounded up to the file alignment
  // and includes the padding.
  out.Put32(section_header + pe::kSectionVirtualSizeOffset, section_size);
  out.Put32(section_header + pe::kSectionVirtualAddressOffset, kRsrcRva);
  out.Put32(section_header + pe::kSectionRawSizeOffset, raw_size);
  out.Put32(section_header + pe::kSectionRawPointerOffset, kRsrcFileOffset);
  out.Put32(section_header + pe::kSectionCharacteristicsOffset,
            pe::kSectionInitializedData | pe::kSectionMemRead);

  std::copy(section.begin(), section.end(), image.begin() + kRsrcFileOffset);

  const std::uint32_t checksum_offset = optional + pe::kChecksumOffset;
  // Has to stay the last write: the sum covers the headers and the section, so any later change
  // would make it stale.
  out.Put32(checksum_offset, ImageChecksum(image, checksum_offset));
  return image;
}

}  // namespace homofon
