// SPDX-License-Identifier: GPL-3.0-or-later
// Files that anyone can put where a library belongs. Each must read as empty
// or as its well-formed part, and must cost little: every case below runs
// under a watchdog (a hang kills the test instead of stalling the run)
// and must read at most kReadBound bytes and grow the peak memory by at most
// kMemoryBound, whatever the file claims, a sparse 4 GiB file included.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/key/string_library.h"
#include "tests/support/process_probe.h"
#include "tests/support/special_files.h"
#include "tests/support/temporary_directory.h"

namespace homofon {
namespace {

using testing::TemporaryDirectory;

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Strings = std::map<std::uint32_t, Text>;

constexpr std::uint64_t kReadBound = 4 << 20;  // bytes read by one open and its loads
constexpr long kMemoryBoundKiB = 64 << 10;     // growth of the peak resident size
constexpr unsigned kWatchdogSeconds = 60;      // per case, sanitizers included
constexpr std::uint64_t kFourGiB = 1ull << 32;

// A small PE32 library, laid out by hand so that each case can break exactly
// one field. Offsets in the file:
constexpr std::uint32_t kLfanew = 0x40;
constexpr std::uint32_t kFileHeader = kLfanew + 4;  // after "PE\0\0"
constexpr std::uint32_t kSectionCount = kFileHeader + 2;
constexpr std::uint32_t kOptionalSize = kFileHeader + 16;
constexpr std::uint32_t kOptional = kFileHeader + 20;
constexpr std::uint32_t kRvaCount = kOptional + 92;
constexpr std::uint32_t kResourceEntry = kOptional + 96 + 2 * 8;  // data directory 2
constexpr std::uint32_t kSection = kOptional + 224;               // the one section header
constexpr std::uint32_t kSectionVirtualSize = kSection + 8;
constexpr std::uint32_t kSectionRva = kSection + 12;
constexpr std::uint32_t kSectionRawSize = kSection + 16;
constexpr std::uint32_t kSectionRawPointer = kSection + 20;
constexpr std::uint32_t kRsrc = 0x200;      // the section in the file
constexpr std::uint32_t kRsrcRva = 0x1000;  // and in memory
constexpr std::uint32_t kImageSize = 0x400;
// The resource tree, offsets from its root:
constexpr std::uint32_t kSubdirectory = 0x80000000;
constexpr std::uint32_t kStringType = 0x18;  // RT_STRING: blocks 1 and 2
constexpr std::uint32_t kBlock1 = 0x38;      // languages of block 1
constexpr std::uint32_t kBlock2 = 0x50;      // languages of block 2
constexpr std::uint32_t kData1 = 0x68;       // data entry of block 1
constexpr std::uint32_t kData2 = 0x78;
constexpr std::uint32_t kStrings1 = 0x88;  // block 1: strings 1 "one", 2 "two", 3 "three"
constexpr std::uint32_t kStrings2 = 0xC0;  // block 2: string 16 "sixteen"
constexpr std::uint32_t kStrings1Size = 2 + 8 + 8 + 12 + 12 * 2;
constexpr std::uint32_t kStrings2Size = 16 + 15 * 2;
// Where each string's last byte ends in the file.
constexpr std::uint32_t kOneEnd = kRsrc + kStrings1 + 2 + 8;
constexpr std::uint32_t kTwoEnd = kOneEnd + 8;
constexpr std::uint32_t kThreeEnd = kTwoEnd + 12;
constexpr std::uint32_t kSixteenEnd = kRsrc + kStrings2 + 16;

void Put16(Bytes& bytes, std::uint64_t at, std::uint16_t value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(Bytes& bytes, std::uint64_t at, std::uint32_t value) {
  Put16(bytes, at, static_cast<std::uint16_t>(value));
  Put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// A resource directory at `at` (from the root) with one id entry per pair.
void PutDirectory(Bytes& bytes, std::uint32_t at,
                  std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> entries) {
  Put16(bytes, kRsrc + at + 14, static_cast<std::uint16_t>(entries.size()));
  std::uint32_t entry = kRsrc + at + 16;
  for (const auto& [name, target] : entries) {
    Put32(bytes, entry, name);
    Put32(bytes, entry + 4, target);
    entry += 8;
  }
}

void PutString(Bytes& bytes, std::uint32_t& at, std::u16string_view text) {
  Put16(bytes, at, static_cast<std::uint16_t>(text.size()));
  at += 2;
  for (char16_t unit : text) {
    Put16(bytes, at, unit);
    at += 2;
  }
}

Bytes SmallLibrary() {
  Bytes bytes(kImageSize, 0);
  Put16(bytes, 0, 0x5A4D);  // "MZ"
  Put32(bytes, 0x3C, kLfanew);
  Put32(bytes, kLfanew, 0x00004550);  // "PE\0\0"
  Put16(bytes, kFileHeader, 0x014C);  // i386
  Put16(bytes, kSectionCount, 1);
  Put16(bytes, kOptionalSize, 224);
  Put16(bytes, kFileHeader + 18, 0x2102);  // DLL, 32-bit, executable
  Put16(bytes, kOptional, 0x010B);         // PE32
  Put32(bytes, kRvaCount, 16);
  Put32(bytes, kResourceEntry, kRsrcRva);
  Put32(bytes, kResourceEntry + 4, kStrings2 + kStrings2Size);
  std::memcpy(&bytes[kSection], ".rsrc", 5);
  Put32(bytes, kSectionVirtualSize, kStrings2 + kStrings2Size);
  Put32(bytes, kSectionRva, kRsrcRva);
  Put32(bytes, kSectionRawSize, kImageSize - kRsrc);
  Put32(bytes, kSectionRawPointer, kRsrc);
  Put32(bytes, kSection + 36, 0x40000040);  // initialized data, readable

  PutDirectory(bytes, 0, {{6, kSubdirectory | kStringType}});
  PutDirectory(bytes, kStringType, {{1, kSubdirectory | kBlock1}, {2, kSubdirectory | kBlock2}});
  PutDirectory(bytes, kBlock1, {{0, kData1}});
  PutDirectory(bytes, kBlock2, {{0, kData2}});
  Put32(bytes, kRsrc + kData1, kRsrcRva + kStrings1);
  Put32(bytes, kRsrc + kData1 + 4, kStrings1Size);
  Put32(bytes, kRsrc + kData2, kRsrcRva + kStrings2);
  Put32(bytes, kRsrc + kData2 + 4, kStrings2Size);
  std::uint32_t at = kRsrc + kStrings1;
  for (std::u16string_view text : {u"", u"one", u"two", u"three"}) PutString(bytes, at, text);
  at = kRsrc + kStrings2;
  PutString(bytes, at, u"sixteen");
  return bytes;
}

const Strings kWhole = {{1, U"one"}, {2, U"two"}, {3, U"three"}, {16, U"sixteen"}};

void WriteBytes(const fs::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Opens `file` as the loaders do and reads identifiers 0 to 300 and a few far
// beyond: each must read as `expected` says, or as empty where it says
// nothing; the whole costs at most the stated bounds.
void ExpectReadsAs(const fs::path& file, const Strings& expected, const std::string& label) {
  SCOPED_TRACE(label);
  std::vector<std::uint32_t> ids;
  for (std::uint32_t id = 0; id <= 300; ++id) ids.push_back(id);
  for (std::uint32_t id : {4000u, 65535u, 0xFFFFFFFFu}) ids.push_back(id);

  const std::optional<std::uint64_t> read_before = testing::BytesReadSoFar();
  const long peak_before = testing::PeakResidentKiB();
  std::map<std::uint32_t, Text> got;
  {
    const testing::Watchdog watchdog(kWatchdogSeconds, label);
    const StringLibrary library = StringLibrary::Open(file);
    for (std::uint32_t id : ids) got[id] = library.LoadString(id);
    if (!expected.empty()) {
      EXPECT_EQ(library.Status(), LibraryStatus::kOpen);
    }
  }
  // Where the system keeps no count of bytes read, only the memory bound holds.
  if (read_before) {
    EXPECT_LE(*testing::BytesReadSoFar() - *read_before, kReadBound);
  }
  EXPECT_LE(testing::PeakResidentKiB() - peak_before, kMemoryBoundKiB);

  for (std::uint32_t id : ids) {
    const auto wanted = expected.find(id);
    EXPECT_EQ(got[id], wanted == expected.end() ? Text() : wanted->second) << "string " << id;
  }
}

TEST(HostileLibrary, EveryTruncationReadsAsTheStringsItStillHoldsWhole) {
  TemporaryDirectory directory;
  const fs::path file = directory.Path() / "cut.dll";
  const Bytes whole = SmallLibrary();
  // Every length from nothing to the end of the last string: the headers cut
  // at each of their boundaries, and each string present or not.
  for (std::uint32_t length = 0; length <= kSixteenEnd; ++length) {
    WriteBytes(file, Bytes(whole.begin(), whole.begin() + length));
    Strings expected;
    if (length >= kOneEnd) expected[1] = U"one";
    if (length >= kTwoEnd) expected[2] = U"two";
    if (length >= kThreeEnd) expected[3] = U"three";
    if (length >= kSixteenEnd) expected[16] = U"sixteen";
    ExpectReadsAs(file, expected, "cut at " + std::to_string(length));
    if (::testing::Test::HasFailure()) break;  // one length is enough to show it
  }
}

struct CorruptCase {
  const char* name;
  std::function<void(Bytes&)> corrupt;
  Strings expected;
};

std::function<void(Bytes&)> Set16(std::uint64_t at, std::uint16_t value) {
  return [=](Bytes& bytes) { Put16(bytes, at, value); };
}

std::function<void(Bytes&)> Set32(std::uint64_t at, std::uint32_t value) {
  return [=](Bytes& bytes) { Put32(bytes, at, value); };
}

// Directories that lead one into the next under the string type, `depth` of
// them, the last pointing back to the first when `ring`.
std::function<void(Bytes&)> NestedDirectories(std::uint32_t depth, bool ring) {
  return [=](Bytes& bytes) {
    bytes.resize(kRsrc);
    PutDirectory(bytes, 0, {{6, kSubdirectory | kStringType}});
    for (std::uint32_t level = 0; level < depth; ++level) {
      const std::uint32_t here = kStringType + level * 24;
      const std::uint32_t next = level + 1 < depth ? here + 24 : ring ? kStringType : here;
      PutDirectory(bytes, here, {{1, kSubdirectory | next}});
    }
    const auto size = static_cast<std::uint32_t>(bytes.size() - kRsrc);
    Put32(bytes, kSectionVirtualSize, size);
    Put32(bytes, kSectionRawSize, size);
  };
}

const Strings kBlock2Only = {{16, U"sixteen"}};

TEST(HostileLibrary, CorruptImagesReadAsEmptyOrTheirWellFormedPart) {
  const CorruptCase cases[] = {
      {"intact", [](Bytes&) {}, kWhole},
      {"no MZ", Set16(0, 0x4D5A), {}},
      {"e_lfanew past the end", Set32(0x3C, 0xFFFFFFF0), {}},
      {"e_lfanew above 2 GiB", Set32(0x3C, 0x80000000), {}},
      {"e_lfanew on the last two bytes", Set32(0x3C, kImageSize - 2), {}},
      {"no PE signature", Set32(kLfanew, 0x00004551), {}},
      {"no sections", Set16(kSectionCount, 0), {}},
      {"97 sections", Set16(kSectionCount, 97), {}},
      {"65535 sections", Set16(kSectionCount, 0xFFFF), {}},
      {"96 sections running past the end", Set16(kSectionCount, 96), {}},
      {"optional header too short for the resource entry", Set16(kOptionalSize, 96), {}},
      {"optional header size puts the section table past the end",
       Set16(kOptionalSize, 0xFFFF),
       {}},
      {"unknown optional header magic", Set16(kOptional, 0x0107), {}},
      {"PE32+ magic over PE32 fields", Set16(kOptional, 0x020B), {}},
      {"only two data directories", Set32(kRvaCount, 2), {}},
      {"no resource directory", Set32(kResourceEntry, 0), {}},
      {"resource directory outside every section", Set32(kResourceEntry, 0x5000), {}},
      {"resource directory in the zero-filled tail",
       [](Bytes& bytes) {
         Put32(bytes, kSectionVirtualSize, 0x10000);
         Put32(bytes, kResourceEntry, kRsrcRva + 0x8000);
       },
       {}},
      {"section data near 4 GiB", Set32(kSectionRawPointer, 0xFFFFFE00), {}},
      {"section sizes of 4 GiB - 1, the data in the file",
       [](Bytes& bytes) {
         Put32(bytes, kSectionVirtualSize, 0xFFFFFFFF);
         Put32(bytes, kSectionRawSize, 0xFFFFFFFF);
       },
       kWhole},
      {"section address plus size past 4 GiB",
       [](Bytes& bytes) {
         const std::uint32_t base = 0xFFFFF000;
         Put32(bytes, kSectionRva, base);
         Put32(bytes, kSectionVirtualSize, 0x2000);
         Put32(bytes, kResourceEntry, base);
         Put32(bytes, kRsrc + kData1, base + kStrings1);
         Put32(bytes, kRsrc + kData2, base + kStrings2);
       },
       kWhole},
      {"root points to itself", Set32(kRsrc + 16 + 4, kSubdirectory | 0), {}},
      {"block points back to the root", Set32(kRsrc + kStringType + 16 + 4, kSubdirectory | 0),
       kBlock2Only},
      {"block points to its own parent",
       Set32(kRsrc + kStringType + 16 + 4, kSubdirectory | kStringType), kBlock2Only},
      {"both blocks share one language directory",
       Set32(kRsrc + kStringType + 24 + 4, kSubdirectory | kBlock1),
       {{1, U"one"}, {2, U"two"}, {3, U"three"}}},
      // The format wants entries sorted; a file that breaks that rule still
      // gets the neutral language, else the lowest id, not the first listed.
      {"languages out of order, neutral among them",
       [](Bytes& bytes) {
         PutDirectory(bytes, 0x100, {{0x409, kData2}, {0, kData1}, {0x415, kData2}});
         Put32(bytes, kRsrc + kStringType + 16 + 4, kSubdirectory | 0x100);
       },
       kWhole},
      {"languages out of order, none neutral",
       [](Bytes& bytes) {
         PutDirectory(bytes, 0x100, {{0x415, kData2}, {0x409, kData1}, {0x416, kData2}});
         Put32(bytes, kRsrc + kStringType + 16 + 4, kSubdirectory | 0x100);
       },
       kWhole},
      {"language entry is a directory", Set32(kRsrc + kBlock1 + 16 + 4, kSubdirectory | kBlock2),
       kBlock2Only},
      {"directory past the section",
       Set32(kRsrc + kStringType + 16 + 4, kSubdirectory | 0x7FFFFFF0), kBlock2Only},
      {"data entry past the section", Set32(kRsrc + kBlock1 + 16 + 4, 0x7FFFFFF0), kBlock2Only},
      {"data outside every section", Set32(kRsrc + kData1, 0x90000000), kBlock2Only},
      {"entry counts far beyond the section",
       [](Bytes& bytes) {
         Put16(bytes, kRsrc + kStringType + 12, 0xFFFF);
         Put16(bytes, kRsrc + kStringType + 14, 0xFFFF);
       },
       kWhole},
      {"ten thousand nested directories", NestedDirectories(10000, false), {}},
      {"a ring of directories", NestedDirectories(100, true), {}},
      {"a string length running past its block",
       Set16(kRsrc + kStrings1 + 2 + 8 + 8, 0xFFFF),
       {{1, U"one"}, {2, U"two"}, {16, U"sixteen"}}},
      {"a string length running past the section",
       [](Bytes& bytes) {
         Put16(bytes, kRsrc + kStrings1 + 2 + 8 + 8, 0xFFFF);
         Put32(bytes, kRsrc + kData1 + 4, 0xFFFFFFFF);
       },
       {{1, U"one"}, {2, U"two"}, {16, U"sixteen"}}},
      {"data entry shorter than its strings",
       Set32(kRsrc + kData1 + 4, 10),
       {{1, U"one"}, {16, U"sixteen"}}},
      {"data entry of 4 GiB - 1", Set32(kRsrc + kData1 + 4, 0xFFFFFFFF), kWhole},
  };
  TemporaryDirectory directory;
  const fs::path file = directory.Path() / "hostile.dll";
  for (const CorruptCase& c : cases) {
    Bytes bytes = SmallLibrary();
    c.corrupt(bytes);
    WriteBytes(file, bytes);
    ExpectReadsAs(file, c.expected, c.name);
  }
}

// A file of 4 GiB and more whose pages are never written costs only its
// metadata; the reader must still read only what it needs.
TEST(HostileLibrary, SparseFilesOfFourGiBReadOnlyWhatTheyNeed) {
  TemporaryDirectory directory;
  const fs::path file = directory.Path() / "sparse.dll";
  const struct {
    const char* name;
    std::function<void(Bytes&)> corrupt;
    Strings expected;
  } cases[] = {
      {"nothing but zeros", [](Bytes& bytes) { bytes.clear(); }, {}},
      {"a library whose block claims the whole file",
       [](Bytes& bytes) {
         Put32(bytes, kSectionVirtualSize, 0xFFFFFFFF);
         Put32(bytes, kSectionRawSize, 0xFFFFFFFF);
         Put32(bytes, kRsrc + kData1 + 4, 0xFFFFFFFF);
       },
       kWhole},
      {"a block near 4 GiB, past the reach of a signed 32-bit offset",
       [](Bytes& bytes) {
         Put32(bytes, kSectionVirtualSize, 0xFFFFFFFF);
         Put32(bytes, kSectionRawSize, 0xFFFFFFFF);
         Put32(bytes, kRsrc + kData1, 0xF0001000);  // file offset 0xF0000200
       },
       {{3, U"far"}, {16, U"sixteen"}}},
  };
  for (const auto& c : cases) {
    Bytes bytes = SmallLibrary();
    c.corrupt(bytes);
    WriteBytes(file, bytes);
    {
      std::error_code error;
      fs::resize_file(file, kFourGiB + 0x1000, error);
      ASSERT_FALSE(error) << "no sparse files here: " << error.message();
      Bytes far;
      std::uint32_t at = 0;
      for (std::u16string_view text : {u"", u"", u"", u"far"}) PutString(far, at, text);
      far.resize(kStrings1Size, 0);
      std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
      out.seekp(0xF0000200);
      out.write(reinterpret_cast<const char*>(far.data()),
                static_cast<std::streamsize>(far.size()));
      ASSERT_TRUE(out.flush()) << "cannot write near 4 GiB";
    }
    ExpectReadsAs(file, c.expected, c.name);
  }
}

TEST(HostileLibrary, WhatIsNotARegularFileDoesNotOpenAndNeverBlocks) {
  TemporaryDirectory directory;
  const testing::SpecialFiles special(directory.Path());
  for (const testing::SpecialFile& c : special.Cases()) {
    ExpectReadsAs(c.path, {}, c.label);
    EXPECT_EQ(StringLibrary::Open(c.path).Status(), c.status) << c.label;
  }
  WriteBytes(directory.Path() / "empty.dll", {});
  ExpectReadsAs(directory.Path() / "empty.dll", {}, "an empty file");
  EXPECT_EQ(StringLibrary::Open(directory.Path(), "empty.dll").Status(), LibraryStatus::kMalformed);
}

}  // namespace
}  // namespace homofon
