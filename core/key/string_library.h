// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/text.h"

namespace homofon {

inline constexpr std::size_t kMaxStringLength = 255;

// An entry as a library string gives it back: ending before its first NUL,
// at most 255 characters. The reader applies this rule to every string.
Text EntryAsLibraryGivesIt(TextView stored);

// Why a library did or did not open; only the command line reports it, the
// window never does.
enum class LibraryStatus {
  kOpen,
  kMissing,     // no such file
  kUnreadable,  // not a regular file, or it cannot be opened for reading
  kMalformed,   // not a well-formed image with a string table
};

// What opening a library found: its status and, when it did not open, why,
// in words ("its section table runs past the end of the file").
struct LibraryFinding {
  LibraryFinding() = default;
  LibraryFinding(LibraryStatus found, std::string why) : status(found), reason(std::move(why)) {}

  LibraryStatus status = LibraryStatus::kMissing;
  std::string reason;
  // When it opened: what of the file is not well-formed, in words, though the
  // rest of it reads (a block cut short, a string running past its block).
  std::vector<std::string> damage;
  // Filled by the table loaders: the pair mark (empty when there is none) and
  // the highest identifier from 1 to 282 that holds a string (0 for none).
  Text pair_mark;
  std::uint32_t highest_table_id = 0;

  bool Opened() const { return status == LibraryStatus::kOpen; }
};

// The string resources of a library file, read as data: the file is never
// mapped or run. A library that did not open reads as empty for every
// identifier. The file is closed when the object goes away, also when a load
// is left by an exception.
class StringLibrary {
 public:
  // Opens `file_name` in `directory` and nowhere else; an empty `directory`
  // holds no library.
  static StringLibrary Open(const std::filesystem::path& directory, std::string_view file_name);
  static StringLibrary Open(const std::filesystem::path& file);
  // A library image already in memory, read exactly as a file would be;
  // `bytes` must outlive the object. For checking the reader on many images
  // quickly.
  static StringLibrary FromBytes(std::span<const std::uint8_t> bytes);

  StringLibrary(StringLibrary&&) noexcept;
  StringLibrary& operator=(StringLibrary&&) noexcept;
  ~StringLibrary();

  LibraryStatus Status() const { return finding_.status; }
  const LibraryFinding& Finding() const { return finding_; }

  // String `id`: its first 255 characters, ending before the first NUL; empty
  // when the library or the string does not exist.
  Text LoadString(std::uint32_t id) const;

 private:
  struct Image;
  StringLibrary(LibraryFinding finding, std::unique_ptr<Image> image);
  static StringLibrary Read(std::unique_ptr<Image> image);

  LibraryFinding finding_;
  std::unique_ptr<Image> image_;
};

}  // namespace homofon
