// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/attack_each.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "cli/attack_json.h"
#include "cli/attack_run.h"
#include "cli/command_input.h"
#include "cli/progress_line.h"
#include "core/platform/filter_files.h"
#include "core/platform/interrupt_request.h"
#include "core/text/utf8_path.h"

namespace homofon::cli {

namespace {

// One input's line, once its attack has ended.
struct EachLine {
  // Left empty for an interrupted attack; RunEach then sets its flag under the same lock as it
  // stores the line, so an empty line is not written.
  std::string line;
  std::optional<ErrorKind> failure;
  // Means something only when `failure` is empty: Failed leaves the default here, and Summary
  // passes over it.
  attack::Confidence confidence = attack::Confidence::kProbablyWrong;
};

EachLine Failed(const std::string& name, const Error& error) {
  return {FailedReport(name, error.message, static_cast<int>(ExitStatusFor(error.kind))),
          error.kind};
}

// The report of one input, as --report would write it.
EachLine AttackOne(const AttackForm& form, const std::string& name,
                   const AttackCommandOptions& options, const GivenKeys& keys,
                   const SearchPlace& place, bool& interrupted) {
  // A failure here becomes this input's line rather than ending the command, so the other inputs
  // are still attacked.
  Expected<std::unique_ptr<AttackedText>> attacked =
      ReadAndAttack(form, {name}, options, keys, place);
  if (!attacked) return Failed(InputName(name), attacked.error());
  AttackedText& text = **attacked;
  if (text.Interrupted()) {
    interrupted = true;
    return {};
  }
  const ReportFacts facts = FactsOf(form, text, true);
  const ReportContent content = ContentOf(form, text, options, facts);
  // The report is gathered in memory first, so a failure halfway through drops the partial report
  // and a whole failure line takes its place.
  StringSink line;
  JsonReport report(content, line);
  report.Begin();
  const auto write = [&](const std::vector<int>& reading) -> std::optional<Error> {
    // Two kinds of failure come back: the outer Expected holds an error of the writing itself, the
    // optional inside it a text that read otherwise the second time.
    const Expected<std::optional<InputFault>> written = WriteText(
        form, text, reading, report.Text(), [] { return false; }, kStandardOutput, true);
    if (!written) return written.error();
    if (*written) {
      return Error{ErrorKind::kInput,
                   (*written)->input +
                       " changed while the attack read it (its second reading "
                       "differs from the first)",
                   std::nullopt};
    }
    return std::nullopt;
  };
  if (const std::optional<Error> failure = write(text.outcome.search.reading)) {
    return Failed(InputName(name), *failure);
  }
  report.EndReading();
  for (std::size_t k = 0; k < text.outcome.search.alternatives.size(); ++k) {
    report.BeginOther(k);
    if (const std::optional<Error> failure = write(text.outcome.search.alternatives[k])) {
      return Failed(InputName(name), *failure);
    }
    report.EndOther();
  }
  report.End();
  return {line.Bytes(), std::nullopt, facts.confidence};
}

std::string Summary(const std::vector<EachLine>& lines) {
  // Failed inputs are counted apart, so the verdict counts and `failed` add up to the number of
  // lines.
  std::map<attack::Confidence, std::size_t> verdicts;
  std::size_t failed = 0;
  for (const EachLine& line : lines) {
    if (line.failure) {
      ++failed;
    } else {
      ++verdicts[line.confidence];
    }
  }
  std::string summary = "attack: " + CountOf(lines.size(), "file", "files");
  std::string parts;
  for (const attack::Confidence confidence :
       {attack::Confidence::kLikelyRight, attack::Confidence::kPartlyRight,
        attack::Confidence::kProbablyWrong, attack::Confidence::kTooLittleText}) {
    // Verdicts nobody got are left out. Three of one verdict, one of another and one failure give
    // two parts joined by a comma, then the failure after a semicolon; no lines at all give no
    // colon either.
    if (verdicts[confidence] == 0) continue;
    parts += (parts.empty() ? "" : ", ") + std::to_string(verdicts[confidence]) + " " +
             attack::VerdictName(confidence);
  }
  if (failed > 0) {
    parts += (parts.empty() ? "" : "; ") + std::to_string(failed) + " could not be attacked" +
             (failed == 1 ? " (its line says why)" : " (their lines say why)");
  }
  return summary + (parts.empty() ? "" : ": " + parts);
}

}  // namespace

Expected<std::vector<std::string>> EachInput(const std::vector<std::string>& names) {
  std::vector<std::string> inputs;
  for (const std::string& name : InputsOrStandardInput(names)) {
    std::error_code error;
    const std::filesystem::path path = PathFromUtf8(name);
    // A name that does not exist, or whose kind cannot be told, is kept as an input: its attack
    // then fails with a line of its own.
    if (name == "-" || !std::filesystem::is_directory(path, error)) {
      inputs.push_back(name);
      continue;
    }
    std::vector<std::string> files;
    // With an error code given, neither opening nor incrementing throws; either failure ends the
    // loop and is reported after it.
    std::filesystem::directory_iterator entries(path, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
      // Kept apart from `error`, so an entry whose type cannot be told is skipped without ending
      // the listing.
      std::error_code type_error;
      if (entries->is_regular_file(type_error)) files.push_back(PathToUtf8(entries->path()));
    }
    if (error) {
      return Fail(ErrorKind::kInput, "cannot list " + name + ": " + error.message());
    }
    // Directory iteration has no set order; sorting makes the order of the report lines
    // repeatable.
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
  }
  return inputs;
}

ExitStatus RunEach(const AttackForm& form, const AttackCommandOptions& options,
                   const GivenKeys& keys, const EachPlan& plan) {
  // Listed before the output is opened, so a directory that cannot be listed ends the command
  // without touching the output.
  const Expected<std::vector<std::string>> inputs = EachInput(options.inputs);
  if (!inputs) return ReportFailure(inputs.error());
  Expected<CommandOutput> output = OpenCommandOutput(options.output);
  if (!output) return ReportFailure(output.error());

  const InterruptRequest interrupt;
  SearchPlace place;
  place.threads = plan.threads;
  place.effort = plan.effort;
  place.output_fd = output->Descriptor();
  place.interrupt = &interrupt;

  // Workers take the inputs in order; the lines go out in that order as
  // soon as each one's turn comes.
  std::mutex mutex;
  std::condition_variable done;
  // Sized once and never resized while the workers run. A slot stays empty until its attack ends,
  // and is filled under `mutex`, as `next` and `interrupted` are changed.
  std::vector<std::optional<EachLine>> lines(inputs->size());
  std::size_t next = 0;
  bool interrupted = false;
  // One file attacked, its line kept in its place for the writer.
  const auto attack_and_keep = [&](std::size_t number) {
    // A local flag, since the attack runs without the lock; it is merged into the shared one
    // below.
    bool stopped = false;
    EachLine line = AttackOne(form, (*inputs)[number], options, keys, place, stopped);
    const std::lock_guard lock(mutex);
    interrupted = interrupted || stopped;
    lines[number] = std::move(line);
    done.notify_all();
  };
  const auto work = [&] {
    for (;;) {
      std::size_t number = 0;
      {
        const std::lock_guard lock(mutex);
        if (next == inputs->size() || interrupted) return;
        number = next++;
      }
      attack_and_keep(number);
    }
  };
  // At least one job and no more than there are inputs: 0 gives 1, and 8 jobs for 3 files give 3.
  const std::size_t jobs = std::min<std::size_t>(std::max<std::uint64_t>(options.jobs, 1),
                                                 std::max<std::size_t>(inputs->size(), 1));
  std::vector<std::thread> workers;
  try {
    // Counts from 1 because the calling thread is one of the jobs: 3 jobs start 2 workers. If a
    // thread cannot be started, those already running and the calling thread still take all the
    // inputs.
    for (std::size_t j = 1; j < jobs; ++j) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer at once, as the system allows.
  }
  std::thread writer_thread;
  DescriptorSink sink(output->Descriptor());
  const BrokenPipeAsError broken_pipe_as_error;
  ProgressLine progress("attack", inputs->size(), output->Descriptor(), !options.quiet);
  std::size_t written = 0;
  // Called with the lock held and returns with it held, but lets it go while writing, so that slow
  // output does not keep workers from storing their lines.
  const auto write_ready = [&](std::unique_lock<std::mutex>& lock) {
    while (written < lines.size() && lines[written] && !interrupted) {
      const std::string line = lines[written]->line;
      ++written;
      lock.unlock();
      // Once the sink has failed or its reader has gone, lines are dropped but still counted, so
      // the loop that waits for the last one can end.
      if (!sink.Failure() && !sink.ReaderGone()) sink.Write(line);
      progress.Update(written);
      lock.lock();
    }
  };
  // The calling thread works too, and writes what is ready between its own.
  const auto work_and_write = [&] {
    for (;;) {
      std::size_t number = 0;
      {
        std::unique_lock lock(mutex);
        write_ready(lock);
        if (next == inputs->size() || interrupted) break;
        number = next++;
      }
      attack_and_keep(number);
    }
    std::unique_lock lock(mutex);
    // No inputs are left to take, only lines of other workers to wait for. The state is checked
    // again after each wake, so a notice about a later line does no harm.
    for (;;) {
      write_ready(lock);
      if (written == lines.size() || interrupted) break;
      done.wait(lock);
    }
  };
  work_and_write();
  // After the joins, `lines` and `interrupted` are read without the lock.
  for (std::thread& worker : workers) worker.join();
  progress.Clear();

  if (interrupted) {
    ReportError("attack: stopped by Ctrl+C after " + CountOf(written, "file", "files") + " of " +
                std::to_string(lines.size()) + "; nothing more was written" +
                (options.output.empty() ? std::string()
                                        : ", and " + options.output + " is left as it was"));
    return ExitStatus::kInterrupted;
  }
  if (const std::optional<Error> failure = output->Finish(sink)) return ReportFailure(*failure);
  if (sink.ReaderGone()) return ExitStatus::kOk;
  std::vector<EachLine> all;
  // Each slot is filled by now: without an interrupt, the writing loop ends only after passing the
  // last line.
  for (std::optional<EachLine>& line : lines) all.push_back(std::move(*line));
  if (!options.quiet) ReportError(Summary(all));
  for (const EachLine& line : all) {
    // The first failure in input order sets the status, whichever attack ended first.
    if (line.failure) return ExitStatusFor(*line.failure);
  }
  return ExitStatus::kOk;
}

}  // namespace homofon::cli
