// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/error/error.h"
#include "core/pe/pe_format.h"
#include "core/platform/read_only_file.h"

// Reading the string table of a PE image (PE32 or PE32+) as plain data. The
// file comes from anyone, so every read is checked against the file's size
// with 64-bit arithmetic, and nothing is read that the string table does not
// need: a huge file costs no more than a small one.
namespace homofon::pe {

// The one way into the image: positioned reads on a file that the caller owns
// and keeps open, each checked against the size the file had when it was opened.
class ImageReader {
 public:
  explicit ImageReader(const platform::ReadOnlyFile& file)
      : file_(&file), file_size_(file.Size()) {}
  // An image already in memory, which must outlive the reader.
  explicit ImageReader(std::span<const std::uint8_t> bytes)
      : file_size_(bytes.size()), memory_(bytes) {}

  std::uint64_t FileSize() const { return file_size_; }

  // Fills `out` with the `length` bytes at `offset`; false when any of them lies
  // outside the file or the file cannot be read.
  bool Read(std::uint64_t offset, void* out, std::size_t length) const;

  // Keeps up to `length` bytes from `offset` in memory, so that the many small
  // reads of a resource tree cost one system call. Later reads inside that
  // range are served from it; others still go to the file.
  void Prefetch(std::uint64_t offset, std::uint64_t length);

 private:
  const platform::ReadOnlyFile* file_ = nullptr;  // none: the image is in memory_
  std::uint64_t file_size_;
  std::span<const std::uint8_t> memory_;
  std::uint64_t cache_offset_ = 0;
  std::vector<std::uint8_t> cache_;
};

// Bytes of a string block as they lie in the file: `size` counts only the bytes
// that the file really holds, so a block that claims more is cut to them.
struct BlockLocation {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

// Block id -> the block in the language that counts: neutral, else the lowest
// language id.
using StringBlockIndex = std::map<std::uint32_t, BlockLocation>;

// Finds the string blocks of the image. When the file is not a well-formed
// PE image or has no string table, the error (kInput) says what is wrong in
// words ("its section table runs past the end of the file"). Reads at most
// the headers, the section table and the resource tree, within fixed limits.
// What of the string table is not well-formed but can be passed over (a
// block outside the file or cut short by its end, a directory that claims
// more entries than it holds) is added to `damage`, in words, when given.
Expected<StringBlockIndex> FindStringBlocks(ImageReader& reader,
                                            std::vector<std::string>* damage = nullptr);

// The 16 strings of a block, each as at most `max_units` UTF-16 units. A string
// whose length runs past the block's bytes reads as empty, and so does every
// string after it: only the well-formed part of a block counts. When the
// block is not wholly well-formed, `damage` (when given) says how, in words.
std::array<std::u16string, kStringsPerBlock> ReadStringBlock(const ImageReader& reader,
                                                             BlockLocation block,
                                                             std::size_t max_units,
                                                             std::string* damage = nullptr);

}  // namespace homofon::pe
