// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cipher_filter.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "cli/key_trust.h"
#include "cli/left_out_report.h"
#include "cli/progress_line.h"
#include "core/cipher/commands.h"
#include "core/cipher/stream_decoder.h"
#include "core/cipher/stream_encoder.h"
#include "core/key/key_check.h"
#include "core/platform/filter_files.h"
#include "core/platform/output_file.h"
#include "core/text/utf8_path.h"

namespace homofon::cli {

namespace {

// Large enough that reading costs little beside the cipher, small enough to
// stay in the cache.
constexpr std::size_t kReadSize = std::size_t{1} << 18;

class InputFile {
 public:
  explicit InputFile(const std::string& name) : standard_(name == "-") {
    // Said as it is, where some systems would open a directory and others
    // only deny access to it.
    std::error_code ignored;
    if (!standard_ && std::filesystem::is_directory(PathFromUtf8(name), ignored)) {
      error_ = EISDIR;
      return;
    }
    fd_ = standard_ ? kStandardInput : OpenForReading(name);
    error_ = fd_ < 0 ? errno : 0;
  }
  ~InputFile() {
    if (!standard_ && fd_ >= 0) CloseDescriptor(fd_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  int Descriptor() const { return fd_; }
  int OpenError() const { return error_; }

 private:
  bool standard_;
  int fd_ = -1;
  int error_ = 0;
};

std::string InputName(const std::string& name) { return name == "-" ? "standard input" : name; }

std::string Describe(const StreamError& error) {
  const TextPosition& where = error.where;
  const std::string line = "line " + std::to_string(where.line);
  const std::string column = line + ", column " + std::to_string(where.column);
  switch (error.fault) {
    case StreamFault::kInvalidUtf8: {
      std::string text =
          line + ": not valid UTF-8 at byte offset " + std::to_string(where.byte_offset);
      if (error.unchecked_bytes > 0) {
        text += " (the line was too long to hold back: the first " +
                std::to_string(error.unchecked_bytes) + " bytes of its output were written)";
      }
      return text;
    }
    case StreamFault::kLeftOut:
      return column + ": a character not in the alphabet (--strict)";
    case StreamFault::kUnmatchedGroup:
      return column + ": a group that matches no code (--strict)";
    case StreamFault::kIncompleteGroup:
      return column + ": the line ends in an incomplete group (--strict)";
    case StreamFault::kNone:
      break;
  }
  return line;
}

void AddTotals(const StreamEncoder& encoder, const std::string& /*input*/, LeftOutTotals& totals) {
  // The most frequent first, so that they are the ones counted apart.
  for (const auto& left : encoder.MostLeftOut(SIZE_MAX)) {
    AddLeftOut(totals, left.character, left.count);
  }
  totals.other_characters += encoder.LeftOutTogether();
}

void AddTotals(const StreamDecoder& decoder, const std::string& input, LeftOutTotals& totals) {
  totals.unmatched_groups += decoder.UnmatchedGroups().count;
  if (!totals.first_unmatched && decoder.UnmatchedGroups().first) {
    totals.first_unmatched = InputPlace{input, *decoder.UnmatchedGroups().first};
  }
  totals.incomplete_groups += decoder.IncompleteGroups().count;
  if (!totals.first_incomplete && decoder.IncompleteGroups().first) {
    totals.first_incomplete = InputPlace{input, *decoder.IncompleteGroups().first};
  }
}

}  // namespace

ExitStatus RunCipherFilter(const FilterOptions& options) {
  const std::filesystem::path directory = KeyDirectory(options.key_option);
  if (const ExitStatus usable = CheckKeyDirectoryForReading(directory); usable != ExitStatus::kOk) {
    return usable;
  }
  // The window reads a library that does not open as an empty key and says
  // nothing; here that would turn a message into empty lines, so it is
  // refused, from the one reading of the key that the command then uses.
  CipherState state;
  const KeyFindings findings = state.LoadTables(directory);
  if (JudgeKeyForUse(directory, {state.Tables(), findings}) != ExitStatus::kOk) {
    return ExitStatus::kKeyOrOutputProblem;
  }

  Expected<CommandOutput> output = OpenCommandOutput(options.output);
  if (!output) return ReportFailure(output.error());
  DescriptorSink sink(output->Descriptor());

  const std::vector<std::string> inputs =
      options.inputs.empty() ? std::vector<std::string>{"-"} : options.inputs;
  const StreamOptions stream_options{.strict = options.strict};
  const Key& key = state.Tables();
  LeftOutTotals totals;
  const std::unique_ptr<char[]> buffer(new char[kReadSize]);
  for (const std::string& input_name : inputs) {
    const std::string name = InputName(input_name);
    const InputFile input(input_name);
    if (input.Descriptor() < 0) {
      ReportError("cannot read " + name + ": " + std::strerror(input.OpenError()));
      return ExitStatus::kBadInput;
    }
    // Feeds the input to a StreamEncoder or a StreamDecoder; a status when
    // the command stops here.
    const auto feed = [&](auto& stream) -> std::optional<ExitStatus> {
      ProgressLine progress(input.Descriptor(), output->Descriptor(), !options.quiet);
      std::uint64_t done = 0;
      int read_error = 0;
      for (;;) {
        const std::ptrdiff_t got = ReadSome(input.Descriptor(), buffer.get(), kReadSize);
        if (got < 0) read_error = errno;
        if (got <= 0) break;
        done += static_cast<std::uint64_t>(got);
        if (!stream.Feed(std::string_view(buffer.get(), static_cast<std::size_t>(got))) ||
            sink.Error() != 0) {
          break;
        }
        progress.Update(done);
      }
      if (read_error == 0 && !stream.Failed() && sink.Error() == 0) stream.Finish();
      progress.Clear();

      if (sink.ReaderGone()) return ExitStatus::kOk;
      if (sink.Error() != 0) {
        ReportError("cannot write " + output->name + ": " + std::strerror(sink.Error()));
        return ExitStatus::kKeyOrOutputProblem;
      }
      if (read_error != 0) {
        // An input that cannot be read is the user's to mend, as one that does
        // not open: a directory named by mistake, say.
        ReportError("cannot read " + name + ": " + std::strerror(read_error));
        return ExitStatus::kBadInput;
      }
      if (stream.Failed()) {
        ReportError(name + ", " + Describe(stream.Error()));
        return ExitStatus::kBadInput;
      }
      AddTotals(stream, name, totals);
      return std::nullopt;
    };
    std::optional<ExitStatus> stopped;
    if (options.direction == Direction::kEncode) {
      StreamEncoder encoder(key.alphabet, key.code_table, state.Generator(), sink, stream_options);
      stopped = feed(encoder);
    } else {
      StreamDecoder decoder(key.alphabet, key.code_table, sink, stream_options);
      stopped = feed(decoder);
    }
    if (stopped) return *stopped;
  }

  if (output->file) {
    if (const Expected<void> committed = output->file->Commit(); !committed) {
      ReportError("cannot write " + output->name + ": " + committed.error().message);
      return ExitStatusFor(committed.error().kind);
    }
  }
  if (!options.quiet) {
    if (const auto report = FormatLeftOut(totals, inputs.size() > 1)) ReportError(*report);
  }
  return ExitStatus::kOk;
}

void AddFilterCommand(CLI::App& command, Direction direction, ExitStatus& status) {
  auto options = std::make_shared<FilterOptions>();
  options->direction = direction;
  command.footer(kExitStatusFooter);
  AddKeyOption(command, options->key_option);
  command.add_option("FILE", options->inputs,
                     "Input files, read in turn; - or none: standard input");
  command
      .add_option("-o,--output", options->output,
                  "Write to OUT, replacing it only when the whole command succeeds "
                  "(default: standard output)")
      ->type_name("OUT")
      ->check(NotEmpty());
  command.add_flag("-q,--quiet", options->quiet,
                   "Say nothing about what was left out, and show no progress");
  command.add_flag("--strict", options->strict,
                   direction == Direction::kEncode
                       ? "Refuse a character not in the alphabet (exit status 2)"
                       : "Refuse a group that matches no code, or a line that ends in an "
                         "incomplete group (exit status 2)");
  command.callback([&status, options] { status = RunCipherFilter(*options); });
}

}  // namespace homofon::cli
