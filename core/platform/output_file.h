// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/error/error.h"
#include "core/platform/interrupt_cleanup.h"
#include "core/text/byte_sink.h"

namespace homofon {

// Output written straight to a file descriptor as the stream hands it over.
// A failed write is kept, not thrown: the caller looks at Failure() between
// pieces and names the output.
class DescriptorSink final : public ByteSink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override;

  // The first write that failed (kOutput, the system's reason), none while
  // none has; nothing more is written after it.
  const std::optional<Error>& Failure() const { return failure_; }
  // The reader of a pipe has gone (`| head`): nothing more is wanted, which
  // is not a failure.
  bool ReaderGone() const { return reader_gone_; }

 private:
  int fd_;
  std::optional<Error> failure_;
  bool reader_gone_ = false;
};

// -o OUT: a new file beside OUT that replaces it only when the whole command
// succeeded, so a failed run leaves OUT as it was. It is flushed to the disk
// before the rename, so that OUT is never seen half written, even after a
// crash of the machine; dropped without Commit, or when the program is
// interrupted, it is removed. Even a process killed outright (SIGKILL, the
// out-of-memory killer, TerminateProcess) leaves nothing where the system
// allows it: on Linux the new file has no name until Commit gives it one
// (O_TMPFILE), on Windows the system deletes it when it is closed until
// Commit; elsewhere, or on a file system that allows neither, a hidden file
// ".OUT.*" may stay. The replacement keeps OUT's mode, and its owner and
// group as far as the system lets this user give them.
//
// Some OUTs are written to directly, as a shell's `>` would, because nothing
// can be put in their place: a device such as the null device, a named pipe,
// a terminal, and a file that is already open as one of this program's
// standard streams (`/dev/stdout`, `/proc/self/fd/1`, or the very file that
// standard output was sent to), which is written through that stream at its
// position, so that what the shell wrote there before and after stays. When
// OUT is a symbolic link, the file it leads to is replaced and the link
// stays.
//
// Refused, as a shell's `>` would refuse them: an OUT that this user may not
// write. Refused as well: a file with other names (hard links), which a new
// file would part from them, and which could only be written in place,
// where a failed run would leave it half written.
// Why -o refuses a file with other names, on every system.
inline constexpr const char* kOtherNamesRefusal =
    "it has other names (hard links), which a new file in its place would not have; remove "
    "them first, or write to another file";

// Who may read what is written to OUT.
enum class OutputReaders {
  // As a shell's `>` leaves it: OUT's own mode when it existed, else what
  // the umask lets new files have.
  kAsBefore,
  // The owner alone (mode 0600), for a secret such as key text. On Windows,
  // which keeps no mode, the folder's rules for new files, as for a key's
  // libraries.
  kOwnerOnly,
};

// Why -o cannot write OUT when OUT's folder refuses the new file, whose
// rename replaces OUT, with the system's `reason`; on every system.
std::string FolderRefusal(const std::filesystem::path& folder, const std::string& reason);

class ReplacementFile {
 public:
  // Creates the new file in OUT's directory, or opens OUT itself (or the
  // standard stream it names) when it is written directly. The error (kOutput)
  // says why not, as the reason alone: the caller names OUT. A folder that
  // refuses the new file is named as the reason, since OUT itself may well
  // be writable.
  static Expected<ReplacementFile> Create(const std::filesystem::path& target,
                                          OutputReaders readers = OutputReaders::kAsBefore);
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ~ReplacementFile();

  int Descriptor() const { return fd_; }
  // Whether OUT itself is written (a device, a pipe, a standard stream), so
  // that what went there stays there whatever follows.
  bool WritesInPlace() const { return !replaces_; }
  // Makes the written bytes OUT, with the permissions that Create was asked
  // for; on failure (kOutput, the reason alone) OUT is
  // as it was. Written directly, OUT is only closed.
  Expected<void> Commit();

 private:
  ReplacementFile(std::filesystem::path target, std::filesystem::path temporary, int fd,
                  bool replaces);

  std::filesystem::path target_;
  // The new file's name while it has one: none for OUT written directly, and
  // none for a new file without a name until Commit names it.
  std::filesystem::path temporary_;
  bool replaces_ = false;  // false when OUT is written directly
  // Windows: the system deletes the new file when it is closed, until Commit
  // takes that back.
  bool deleted_when_closed_ = false;
  int fd_ = -1;
  OutputReaders readers_ = OutputReaders::kAsBefore;
  std::unique_ptr<RemovedOnInterrupt> removal_;  // of the temporary file
};

}  // namespace homofon
