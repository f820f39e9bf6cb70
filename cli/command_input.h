// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error/error.h"

// How every command reads its inputs (FILE..., or standard input): one
// opening, one reading in pieces, one progress line and one wording of what
// went wrong.
namespace homofon::cli {

// The inputs of a command given `files`: those, or standard input ("-")
// when there are none.
std::vector<std::string> InputsOrStandardInput(const std::vector<std::string>& files);

// How messages call an input: its name, or "standard input" for "-".
std::string InputName(const std::string& file);

// Takes the next piece of an input; false to read no further.
using PieceReader = std::function<bool(std::string_view piece)>;

// One input, open for reading; closed when it goes.
class InputFile {
 public:
  // Opens `file` ("-": standard input). The error says "cannot read NAME:
  // why", of the reason's kind.
  static Expected<InputFile> Open(const std::string& file);
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&&) = delete;
  ~InputFile();

  const std::string& Name() const { return name_; }
  int Descriptor() const { return fd_; }

  // Reads from where the input stands to its end in pieces, each handed to
  // `take` until it answers false. A progress line shows how far it has
  // come unless `quiet` (see ProgressLine; `output_fd` is where the
  // command's output goes). The error says "cannot read NAME: why".
  Expected<void> ReadPieces(int output_fd, bool quiet, const PieceReader& take) const;
  // As ReadPieces, from `fd` in this input's place (a copy of it).
  Expected<void> ReadPiecesFrom(int fd, int output_fd, bool quiet, const PieceReader& take) const;

  // The same error for a reason found by the caller: "cannot read NAME:
  // why", of the reason's kind.
  Error ReadFailure(const Error& reason) const;

 private:
  InputFile(std::string name, int fd, bool owned)
      : name_(std::move(name)), fd_(fd), owned_(owned) {}
  friend class RereadableInput;

  std::string name_;
  int fd_;
  bool owned_;  // standard input is the program's, not ours to close
};

// An input that a command reads twice, the second time from where the first
// began: a regular file is read again where it stood; anything else (standard
// input from a pipe, a named pipe, a device) is copied into a scratch file as
// it is read the first time, never held in memory, and read back from there.
// The second reading must give the same bytes as the first: a file cut short,
// grown or changed in between is told apart from one read whole.
class RereadableInput {
 public:
  static Expected<RereadableInput> Open(const std::string& file);
  RereadableInput(RereadableInput&& other) noexcept;
  RereadableInput& operator=(RereadableInput&&) = delete;
  ~RereadableInput();

  const std::string& Name() const { return input_.Name(); }

  // The first reading, as InputFile::ReadPieces, from where the input stands
  // now (so standard input named twice is read once: the second time it
  // stands at its end).
  Expected<void> ReadFirst(int output_fd, bool quiet, const PieceReader& take);
  // Whether the input may still read as it did: a regular file now shorter
  // than what the first reading took cannot. Asked before the second
  // reading, so that nothing is written from an input known to have changed.
  bool StillWhole() const;
  // The same bytes again, as many as the first reading took. Whether they
  // were the same is known only at the end: false (the reading itself having
  // succeeded) when they were not, or when the input goes on past them.
  Expected<bool> ReadAgain(int output_fd, bool quiet, const PieceReader& take);

 private:
  explicit RereadableInput(InputFile input) : input_(std::move(input)) {}

  InputFile input_;
  bool regular_ = false;      // read again in its place, not from a copy
  std::uint64_t start_ = 0;   // where the first reading began
  std::uint64_t length_ = 0;  // the bytes it took
  std::uint64_t digest_ = 0;  // of those bytes
  int scratch_fd_ = -1;       // the copy of anything else
};

}  // namespace homofon::cli
