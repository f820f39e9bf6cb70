// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_input.h"

#include <memory>
#include <utility>

#include "cli/progress_line.h"
#include "core/platform/filter_files.h"
#include "core/platform/output_file.h"

namespace homofon::cli {

namespace {

// Large enough that reading costs little beside the cipher, small enough to
// stay in the cache.
constexpr std::size_t kReadSize = std::size_t{1} << 18;

// Tells two readings of an input apart (FNV-1a): not against someone who
// wants to fool it, whose file could as well have held the other text from
// the start, but against a file that changed on its own.
class ReadingDigest {
 public:
  void Add(std::string_view bytes) {
    for (const char c : bytes) value_ = (value_ ^ static_cast<unsigned char>(c)) * 0x100000001B3;
  }
  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325;
};

}  // namespace

std::vector<std::string> InputsOrStandardInput(const std::vector<std::string>& files) {
  return files.empty() ? std::vector<std::string>{"-"} : files;
}

std::string InputName(const std::string& file) { return file == "-" ? "standard input" : file; }

Expected<InputFile> InputFile::Open(const std::string& file) {
  if (file == "-") return InputFile(InputName(file), kStandardInput, false);
  InputFile input(InputName(file), -1, true);
  Expected<int> opened = OpenForReading(file);
  if (!opened) return tl::unexpected(input.ReadFailure(opened.error()));
  input.fd_ = *opened;
  return input;
}

InputFile::InputFile(InputFile&& other) noexcept
    : name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)),
      owned_(std::exchange(other.owned_, false)) {}

InputFile::~InputFile() {
  if (owned_ && fd_ >= 0) CloseDescriptor(fd_);
}

Error InputFile::ReadFailure(const Error& reason) const {
  return {reason.kind, "cannot read " + name_ + ": " + reason.message, std::nullopt};
}

Expected<void> InputFile::ReadPieces(int output_fd, bool quiet, const PieceReader& take) const {
  return ReadPiecesFrom(fd_, output_fd, quiet, take);
}

Expected<void> InputFile::ReadPiecesFrom(int fd, int output_fd, bool quiet,
                                         const PieceReader& take) const {
  const std::unique_ptr<char[]> buffer(new char[kReadSize]);
  ProgressLine progress(fd, output_fd, !quiet);
  // A regular file that another program cuts short, rewrites or adds to
  // while it is read would give output of a text that never was: it is
  // refused at its end, when its stamp or its length is not what it was.
  const std::optional<FileStamp> before = RegularFileStamp(fd);
  const std::optional<std::uint64_t> start = before ? RereadablePosition(fd) : std::nullopt;
  std::uint64_t done = 0;
  for (;;) {
    Expected<std::size_t> got = ReadSome(fd, buffer.get(), kReadSize);
    // An input that cannot be read is the user's to mend, as one that does
    // not open: a directory named by mistake, say.
    if (!got) return tl::unexpected(ReadFailure(got.error()));
    if (*got == 0) {
      if (before && (RegularFileStamp(fd) != before || (start && *start + done != before->size))) {
        return tl::unexpected(
            ReadFailure({ErrorKind::kInput, "it changed while it was read", std::nullopt}));
      }
      return {};
    }
    done += *got;
    if (!take(std::string_view(buffer.get(), *got))) return {};
    progress.Update(done);
  }
}

Expected<RereadableInput> RereadableInput::Open(const std::string& file) {
  Expected<InputFile> input = InputFile::Open(file);
  if (!input) return tl::unexpected(input.error());
  RereadableInput rereadable(std::move(*input));
  rereadable.regular_ = RereadablePosition(rereadable.input_.Descriptor()).has_value();
  if (!rereadable.regular_) {
    Expected<int> scratch = OpenScratchFile();
    if (!scratch) {
      return tl::unexpected<Error>(
          {scratch.error().kind,
           "cannot keep " + rereadable.Name() + " for a second reading: " + scratch.error().message,
           std::nullopt});
    }
    rereadable.scratch_fd_ = *scratch;
  }
  return rereadable;
}

RereadableInput::RereadableInput(RereadableInput&& other) noexcept
    : input_(std::move(other.input_)),
      regular_(other.regular_),
      start_(other.start_),
      length_(other.length_),
      digest_(other.digest_),
      scratch_fd_(std::exchange(other.scratch_fd_, -1)) {}

RereadableInput::~RereadableInput() {
  if (scratch_fd_ >= 0) CloseDescriptor(scratch_fd_);
}

Expected<void> RereadableInput::ReadFirst(int output_fd, bool quiet, const PieceReader& take) {
  // Where the input stands now: the start of a file, or its end when it was
  // read already as the same standard input named before.
  if (regular_) start_ = RereadablePosition(input_.Descriptor()).value_or(0);
  ReadingDigest digest;
  const auto count = [&](std::string_view piece) {
    length_ += piece.size();
    digest.Add(piece);
  };
  Expected<void> read = {};
  if (scratch_fd_ < 0) {
    read = input_.ReadPieces(output_fd, quiet, [&](std::string_view piece) {
      count(piece);
      return take(piece);
    });
  } else {
    DescriptorSink copy(scratch_fd_);
    read = input_.ReadPieces(output_fd, quiet, [&](std::string_view piece) {
      copy.Write(piece);
      if (copy.Failure()) return false;
      count(piece);
      return take(piece);
    });
    if (const std::optional<Error>& failure = copy.Failure()) {
      return tl::unexpected<Error>({ErrorKind::kSystem,
                                    "cannot keep " + Name() +
                                        " for a second reading in a temporary file: " +
                                        failure->message,
                                    std::nullopt});
    }
  }
  digest_ = digest.Value();
  return read;
}

bool RereadableInput::StillWhole() const {
  if (!regular_) return true;
  const std::optional<std::uint64_t> size = RegularFileSize(input_.Descriptor());
  return !size || *size >= start_ + length_;
}

Expected<bool> RereadableInput::ReadAgain(int output_fd, bool quiet, const PieceReader& take) {
  const int fd = regular_ ? input_.Descriptor() : scratch_fd_;
  if (const Expected<void> rewound = SeekTo(fd, regular_ ? start_ : 0); !rewound) {
    return tl::unexpected(input_.ReadFailure(rewound.error()));
  }
  ReadingDigest digest;
  std::uint64_t left = length_;
  bool stopped = false;  // the reader wanted no more
  bool longer = false;   // the input went on past what the first reading took
  const Expected<void> read =
      input_.ReadPiecesFrom(fd, output_fd, quiet, [&](std::string_view piece) {
        if (piece.size() > left) {
          longer = true;
          piece = piece.substr(0, static_cast<std::size_t>(left));
        }
        left -= piece.size();
        digest.Add(piece);
        if (!piece.empty() && !take(piece)) {
          stopped = true;
          return false;
        }
        return !longer && left > 0;
      });
  if (!read) return tl::unexpected(read.error());
  if (stopped) return true;
  if (!longer && left == 0) {
    // One byte more, if there is one, tells a file that grew.
    char probe = 0;
    const Expected<std::size_t> more = ReadSome(fd, &probe, 1);
    longer = more && *more > 0;
  }
  return !longer && left == 0 && digest.Value() == digest_;
}

}  // namespace homofon::cli
