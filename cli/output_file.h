#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/byte_sink.h"

namespace homofon::cli {

// Output written straight to a file descriptor as the stream hands it over.
// A failed write is kept, not thrown: the caller looks at Failed() between
// pieces and names the cause.
class DescriptorSink final : public ByteSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override;

  // errno of the first write that failed, 0 while none has; nothing more is
  // written after it.
  int Error() const { return error_; }
  // The reader of a pipe has gone (`| head`): nothing more is wanted, which
  // is not a failure.
  bool ReaderGone() const;

 private:
  int fd_;
  int error_ = 0;
};

// -o OUT: a new file beside OUT that replaces it only when the whole command
// succeeded, so a failed run leaves OUT as it was. It is flushed to the disk
// before the rename, so that OUT is never seen half written, even after a
// crash of the machine; dropped without Commit, it is removed.
//
// OUT that is not a regular file (a device such as the null device, a named
// pipe, a terminal) is never replaced: nothing can be put in its place, and a
// renamed file would take the device's name. It is written to directly. When
// OUT is a symbolic link, the file it leads to is replaced and the link stays.
class ReplacementFile {
 public:
  // Creates the new file in OUT's directory, or opens OUT itself when it is
  // not a regular file; on failure `error` says why.
  static std::optional<ReplacementFile> Create(const std::filesystem::path& target,
                                               std::string& error);
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ~ReplacementFile();

  int Descriptor() const { return fd_; }
  // Makes the written bytes OUT, with OUT's permissions when it existed (new
  // files as the umask allows); on failure `error` says why and OUT is as it
  // was. Written directly, OUT is only closed.
  bool Commit(std::string& error);

 private:
  ReplacementFile(std::filesystem::path target, std::filesystem::path temporary, int fd)
      : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty when OUT is written directly
  int fd_ = -1;
};

}  // namespace homofon::cli
