// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/output_file.h"

#include <cerrno>
#include <cstring>

#include "core/platform/filter_files.h"
#include "core/text/utf8_path.h"

namespace homofon {

void DescriptorSink::Write(std::string_view bytes) {
  while (!failure_ && !reader_gone_ && !bytes.empty()) {
    const std::ptrdiff_t written = WriteSome(fd_, bytes);
    if (written < 0) {
      if (errno == EPIPE) {
        reader_gone_ = true;
      } else {
        failure_ = Error{ErrorKind::kOutput, std::strerror(errno), std::nullopt};
      }
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

ReplacementFile::ReplacementFile(std::filesystem::path target, std::filesystem::path temporary,
                                 int fd, bool replaces)
    : target_(std::move(target)), temporary_(std::move(temporary)), replaces_(replaces), fd_(fd) {
  if (!temporary_.empty()) removal_ = std::make_unique<RemovedOnInterrupt>(temporary_);
}

// What the move leaves behind owns nothing: its destructor closes and removes nothing.
ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      replaces_(other.replaces_),
      deleted_when_closed_(other.deleted_when_closed_),
      fd_(other.fd_),
      readers_(other.readers_),
      removal_(std::move(other.removal_)) {
  other.fd_ = -1;
  other.temporary_.clear();
}

std::string FolderRefusal(const std::filesystem::path& folder, const std::string& reason) {
  return "its folder " + PathToUtf8(folder) + " does not let this user make files (" + reason +
         "): -o writes a new file there and puts it in the old one's place; write to another "
         "folder, or use > instead of -o";
}

}  // namespace homofon
