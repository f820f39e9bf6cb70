#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/pe/pe_format.h"

// Reading the string table of a PE image (PE32 or PE32+) as plain data. The
// file comes from anyone, so every read is checked against the file's size
// with 64-bit arithmetic, and nothing is read that the string table does not
// need: a huge file costs no more than a small one.
namespace homofon::pe {

// The one way into the image: positioned reads on a file descriptor that the
// caller owns, each checked against the size the file had when it was opened.
class ImageReader {
 public:
  ImageReader(int fd, std::uint64_t file_size) : fd_(fd), file_size_(file_size) {}

  std::uint64_t FileSize() const { return file_size_; }

  // Fills `out` with the `length` bytes at `offset`; false when any of them lies
  // outside the file or the file cannot be read.
  bool Read(std::uint64_t offset, void* out, std::size_t length) const;

  // Keeps up to `length` bytes from `offset` in memory, so that the many small
  // reads of a resource tree cost one system call. Later reads inside that
  // range are served from it; others still go to the file.
  void Prefetch(std::uint64_t offset, std::uint64_t length);

 private:
  int fd_;
  std::uint64_t file_size_;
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

// Finds the string blocks of the image. Empty optional when the file is not a
// well-formed PE image or has no string table. Reads at most the headers, the
// section table and the resource tree, within fixed limits.
std::optional<StringBlockIndex> FindStringBlocks(ImageReader& reader);

// The 16 strings of a block, each as at most `max_units` UTF-16 units. A string
// whose length runs past the block's bytes reads as empty, and so does every
// string after it: only the well-formed part of a block counts.
std::array<std::u16string, kStringsPerBlock> ReadStringBlock(const ImageReader& reader,
                                                             BlockLocation block,
                                                             std::size_t max_units);

}  // namespace homofon::pe
