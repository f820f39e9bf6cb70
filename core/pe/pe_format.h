// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Field offsets and constants of the PE/COFF image format that the reader and
// the writer share. Only what a resource-only library needs is here.
namespace homofon::pe {

inline constexpr std::uint16_t kDosMagic = 0x5A4D;         // "MZ"
inline constexpr std::uint32_t kDosLfanewOffset = 0x3C;    // e_lfanew
inline constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"

inline constexpr std::uint32_t kFileHeaderSize = 20;
inline constexpr std::uint16_t kMachineI386 = 0x014C;
inline constexpr std::uint16_t kMachineAmd64 = 0x8664;
inline constexpr std::uint16_t kCharacteristicExecutable = 0x0002;
inline constexpr std::uint16_t kCharacteristic32BitMachine = 0x0100;
inline constexpr std::uint16_t kCharacteristicDll = 0x2000;

inline constexpr std::uint16_t kOptionalMagicPe32 = 0x010B;
inline constexpr std::uint16_t kOptionalMagicPe32Plus = 0x020B;
// Where the data directories begin inside the optional header.
inline constexpr std::uint32_t kDataDirectoriesOffsetPe32 = 96;
inline constexpr std::uint32_t kDataDirectoriesOffsetPe32Plus = 112;
inline constexpr std::uint32_t kDataDirectoryCount = 16;
inline constexpr std::uint32_t kResourceDirectoryIndex = 2;

inline constexpr std::uint32_t kSectionHeaderSize = 40;
inline constexpr std::uint32_t kSectionInitializedData = 0x00000040;
inline constexpr std::uint32_t kSectionMemRead = 0x40000000;

// Resource directory: a 16-byte table header, then 8-byte entries, named ones
// first, each group sorted.
inline constexpr std::uint32_t kResourceTableSize = 16;
inline constexpr std::uint32_t kResourceEntrySize = 8;
inline constexpr std::uint32_t kResourceDataEntrySize = 16;
inline constexpr std::uint32_t kResourceSubdirectoryFlag = 0x80000000;
inline constexpr std::uint32_t kResourceTypeString = 6;  // RT_STRING
inline constexpr std::uint16_t kLanguageNeutral = 0;

// Field offsets, each from the start of its structure.
inline constexpr std::uint32_t kFileHeaderMachineOffset = 0;
inline constexpr std::uint32_t kFileHeaderSectionCountOffset = 2;   // NumberOfSections
inline constexpr std::uint32_t kFileHeaderOptionalSizeOffset = 16;  // SizeOfOptionalHeader
inline constexpr std::uint32_t kFileHeaderCharacteristicsOffset = 18;

// Optional header (PE32 where the two forms differ).
inline constexpr std::uint32_t kOptionalMagicOffset = 0;
inline constexpr std::uint32_t kInitializedDataSizeOffset = 8;  // SizeOfInitializedData
inline constexpr std::uint32_t kBaseOfDataOffsetPe32 = 24;
inline constexpr std::uint32_t kImageBaseOffsetPe32 = 28;
inline constexpr std::uint32_t kSectionAlignmentOffset = 32;
inline constexpr std::uint32_t kFileAlignmentOffset = 36;
inline constexpr std::uint32_t kOperatingSystemVersionOffset = 40;  // major; minor follows
inline constexpr std::uint32_t kSubsystemVersionOffset = 48;        // major; minor follows
inline constexpr std::uint32_t kImageSizeOffset = 56;               // SizeOfImage
inline constexpr std::uint32_t kHeadersSizeOffset = 60;             // SizeOfHeaders
inline constexpr std::uint32_t kChecksumOffset = 64;
inline constexpr std::uint32_t kSubsystemOffset = 68;
inline constexpr std::uint32_t kDllCharacteristicsOffset = 70;
inline constexpr std::uint32_t kStackReserveOffsetPe32 = 72;
inline constexpr std::uint32_t kStackCommitOffsetPe32 = 76;
inline constexpr std::uint32_t kHeapReserveOffsetPe32 = 80;
inline constexpr std::uint32_t kHeapCommitOffsetPe32 = 84;
inline constexpr std::uint32_t kRvaCountOffsetPe32 = 92;  // NumberOfRvaAndSizes
inline constexpr std::uint32_t kRvaCountOffsetPe32Plus = 108;
inline constexpr std::uint32_t kDataDirectorySize = 8;  // address, then size

inline constexpr std::uint32_t kSectionNameSize = 8;
inline constexpr std::uint32_t kSectionVirtualSizeOffset = 8;
inline constexpr std::uint32_t kSectionVirtualAddressOffset = 12;
inline constexpr std::uint32_t kSectionRawSizeOffset = 16;     // SizeOfRawData
inline constexpr std::uint32_t kSectionRawPointerOffset = 20;  // PointerToRawData
inline constexpr std::uint32_t kSectionCharacteristicsOffset = 36;

// A resource table's two entry counts, named entries and then integer ones.
inline constexpr std::uint32_t kResourceNamedCountOffset = 12;
inline constexpr std::uint32_t kResourceIdCountOffset = 14;
// The loader of the platform refuses an image with more sections than this.
inline constexpr std::uint16_t kMaxSections = 96;

// A string block holds 16 strings: string N is in block (N >> 4) + 1, slot N & 15.
inline constexpr std::uint32_t kStringsPerBlock = 16;

}  // namespace homofon::pe
