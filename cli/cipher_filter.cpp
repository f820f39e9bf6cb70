// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cipher_filter.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "cli/command_input.h"
#include "cli/command_options.h"
#include "cli/default_key.h"
#include "cli/key_trust.h"
#include "cli/left_out_report.h"
#include "core/cipher/commands.h"
#include "core/cipher/stream_decoder.h"
#include "core/cipher/stream_encoder.h"
#include "core/key/key_check.h"
#include "core/platform/filter_files.h"
#include "core/platform/output_file.h"
#include "core/text/background_sink.h"
#include "core/text/utf8_path.h"

namespace homofon::cli {

namespace {

std::string Describe(const StreamError& error) {
  const TextPosition& where = error.where;
  const std::string line = "line " + std::to_string(where.line);
  const std::string column = line + ", column " + std::to_string(where.column);
  switch (error.fault) {
    case StreamFault::kInvalidUtf8: {
      std::string text =
          line + ": not valid UTF-8 at byte offset " + std::to_string(where.byte_offset);
      // A nonzero count means that output of the faulty line has already gone out, which the user
      // must be told.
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

// The two overloads let the one `feed` lambda in RunCipherFilter serve both coders. The input's
// name goes unused here because left-out characters are totalled without a place.
void AddTotals(const StreamEncoder& encoder, const std::string& /*input*/, LeftOutTotals& totals) {
  // The most frequent first, so that they are the ones counted apart.
  for (const auto& left : encoder.MostLeftOut(SIZE_MAX)) {
    AddLeftOut(totals, left.character, left.count);
  }
  totals.other_characters += encoder.LeftOutTogether();
}

// Counts add up over the inputs, but a place is kept only from the first input that has one: with
// 2 unmatched groups in a and 3 in b, the total is 5 and the place lies in a.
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

// Settles the key first, then opens the output, then runs the inputs one after another into it,
// and commits last. Every early return in between skips the commit.
ExitStatus RunCipherFilter(const FilterOptions& options) {
  const std::filesystem::path directory = KeyDirectory(options.key_option);
  if (const Expected<void> usable = CheckKeyDirectoryForReading(directory); !usable) {
    return ReportFailure(usable.error());
  }
  // The window reads a library that does not open as an empty key and says
  // nothing; here that would turn a message into empty lines, so it is
  // refused, from the one reading of the key that the command then uses.
  CipherState state;
  const KeyFindings findings = state.LoadTables(directory);
  if (const Expected<void> judged = JudgeKeyForUse(directory, {state.Tables(), findings});
      !judged) {
    return ReportFailure(judged.error());
  }
  if (options.direction == Direction::kEncode && !options.quiet && IsDefaultKey(state.Tables())) {
    ReportError(kDefaultKeyWarning);
  }

  Expected<CommandOutput> output = OpenCommandOutput(options.output);
  if (!output) return ReportFailure(output.error());
  // `background` writes through `sink`, which uses the descriptor of `output`. They are destroyed
  // in the reverse order of declaration, so each one outlives what depends on it; keep them in
  // this order.
  DescriptorSink sink(output->Descriptor());
  // Written on a thread of its own while the cipher goes on: the copy into
  // a file costs about as much as enciphering.
  BackgroundSink background(sink, [&sink] { return sink.Failure() || sink.ReaderGone(); });

  const std::vector<std::string> inputs = InputsOrStandardInput(options.inputs);
  const StreamOptions stream_options{.strict = options.strict};
  const Key& key = state.Tables();
  LeftOutTotals totals;
  for (const std::string& input_name : inputs) {
    Expected<InputFile> input = InputFile::Open(input_name);
    if (!input) return ReportFailure(input.error());
    const std::string& name = input->Name();
    // Feeds the input to a StreamEncoder or a StreamDecoder; a status when
    // the command stops here.
    const auto feed = [&](auto& stream) -> std::optional<ExitStatus> {
      // The callback returns false once the coder has failed or the sink takes no more, so that no
      // further pieces are asked for.
      const Expected<void> read = input->ReadPieces(
          output->Descriptor(), options.quiet,
          [&](std::string_view piece) { return stream.Feed(piece) && !background.Stopped(); });
      // Finish tells the coder that the text ends here, so it is called only when the input was
      // read to its end. After a failed read or a stop, the cut would otherwise pass for the end
      // of the last line.
      if (read && !stream.Failed() && !background.Stopped()) stream.Finish();
      // The sink is read below, once it has written all that it was given.
      background.Drain();

      // A reader that has closed its end, as head does after a few lines, has what it wanted, so
      // this is success. It is tested first because the stop it causes may also show as an error
      // in the results below.
      if (sink.ReaderGone()) return ExitStatus::kOk;
      if (const std::optional<Error>& failure = sink.Failure()) {
        return ReportFailure(output->WriteFailure(*failure));
      }
      if (!read) return ReportFailure(read.error());
      // Tested after the write and read failures, so a fault in the text is reported only when
      // neither of those happened.
      if (stream.Failed()) {
        return ReportFailure(
            {ErrorKind::kInput, name + ", " + Describe(stream.Error()), std::nullopt});
      }
      // Reached only by an input that went through whole, so the totals hold nothing from one that
      // failed.
      AddTotals(stream, name, totals);
      return std::nullopt;
    };
    std::optional<ExitStatus> stopped;
    // Each input gets a new coder, so an unfinished group at the end of one file can't join the
    // start of the next. The key tables and the generator are shared by all of them.
    if (options.direction == Direction::kEncode) {
      StreamEncoder encoder(key.alphabet, key.code_table, state.Generator(), background,
                            stream_options);
      stopped = feed(encoder);
    } else {
      StreamDecoder decoder(key.alphabet, key.code_table, background, stream_options);
      stopped = feed(decoder);
    }
    if (stopped) return *stopped;
  }

  // Comes after the last input, and before the report on left-out characters, so that report
  // appears only once the output is in place.
  if (const Expected<void> committed = output->Commit(); !committed) {
    return ReportFailure(committed.error());
  }
  if (!options.quiet) {
    // The second argument says whether there were several inputs, since a place needs a file name
    // only then.
    if (const auto report = FormatLeftOut(totals, inputs.size() > 1)) ReportError(*report);
  }
  return ExitStatus::kOk;
}

void AddFilterCommand(CLI::App& command, Direction direction, ExitStatus& status) {
  // Shared with the callback, which runs after this function has returned. The direction is set
  // here by the caller's choice and not by an option, so one function registers both commands.
  auto options = std::make_shared<FilterOptions>();
  options->direction = direction;
  command.footer(kExitStatusFooter);
  AddKeyOption(command, options->key_option);
  AddInputFiles(command, options->inputs, "");
  AddOutputOption(command, options->output);
  AddQuietFlag(command, options->quiet,
               direction == Direction::kEncode
                   ? "Say nothing about what was left out or about the default key, and show "
                     "no progress"
                   : "Say nothing about what was left out, and show no progress");
  // Both directions set the same flag; only the help differs, because an encoder and a decoder
  // refuse different things.
  command.add_flag("--strict", options->strict,
                   direction == Direction::kEncode
                       ? "Refuse a character not in the alphabet (exit status 2)"
                       : "Refuse a group that matches no code, or a line that ends in an "
                         "incomplete group (exit status 2)");
  command.callback([&status, options] { status = RunCipherFilter(*options); });
}

}  // namespace homofon::cli
