#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/text.h"

namespace homofon {

inline constexpr std::size_t kMaxStringLength = 255;

// Why a library did or did not open; only the command line reports it, the
// window never does.
enum class LibraryStatus {
  kOpen,
  kMissing,     // no such file
  kUnreadable,  // not a regular file, or it cannot be opened for reading
  kMalformed,   // not a well-formed image with a string table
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

  StringLibrary(StringLibrary&&) noexcept;
  StringLibrary& operator=(StringLibrary&&) noexcept;
  ~StringLibrary();

  LibraryStatus Status() const { return status_; }

  // String `id`: its first 255 characters, ending before the first NUL; empty
  // when the library or the string does not exist.
  Text LoadString(std::uint32_t id) const;

 private:
  struct Image;
  StringLibrary(LibraryStatus status, std::unique_ptr<Image> image);

  LibraryStatus status_;
  std::unique_ptr<Image> image_;
};

}  // namespace homofon
