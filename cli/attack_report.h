// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "attack/model/model_catalogue.h"
#include "attack/search.h"
#include "attack/verdict.h"
#include "cli/command_support.h"
#include "core/platform/interrupt_request.h"
#include "core/text/byte_sink.h"

// What both forms of attack say on standard error, and how their searches
// run beside a progress line.
namespace homofon::cli {

// The nouns a report counts in: codes and characters for Homofon text,
// symbols for a cipher of free homophones.
struct ReportNouns {
  const char* distinct_one;
  const char* distinct_many;
  const char* unit_one;
  const char* unit_many;
  const char* scored_unit;  // what bits are per: "character", "letter"
};

struct ReportFacts {
  attack::Confidence confidence = attack::Confidence::kProbablyWrong;
  attack::Reason reason = attack::Reason::kNone;
  const attack::ReadingEvidence* evidence = nullptr;
  std::size_t needed = 0;  // units of text needed, for too little text
  std::size_t distinct = 0;
  std::uint64_t units = 0;
  // The likeliest cause of a poor verdict that the command could see, said
  // in its place of the usual advice; empty when it saw none.
  std::string hint = {};
};

// "attack: N distinct codes in M characters; the reading scores ...: verdict";
// `language_name` as the model names its language.
std::string AttackReport(const ReportFacts& facts, const ReportNouns& nouns,
                         const std::string& language_name);
// What the report line says after the verdict's name: why it is no more,
// and the hint; "" for likely right.
std::string VerdictWords(const ReportFacts& facts, const ReportNouns& nouns);

// Why --effort `given` was refused, in words that say what it should be.
Error EffortRefusal(const std::string& given);

// The folders that the attack's models are found in.
std::vector<std::filesystem::path> ModelFolders();

// The model of `kind` for the language that --language `code` names; the
// error (kUsage) says which languages have one.
Expected<const attack::InstalledModel*> ModelForLanguage(const attack::ModelCatalogue& catalogue,
                                                         attack::ModelKind kind,
                                                         const std::string& code);

// The model an attack reads: the file that --model names (`model_file`; a
// model of `kind`, or with `any_letters` of either letter kind), or the
// installed one of `kind` for --language `code`. A file named that is no
// model of that kind is kInput, with what to do.
Expected<attack::InstalledModel> ChooseModel(const attack::ModelCatalogue& catalogue,
                                             attack::ModelKind kind, bool any_letters,
                                             const std::string& code,
                                             const std::string& model_file);

// An error of reading the model an attack chose: of --model's file, kInput
// with what to do (the model is the user's input), but for want of memory.
Error ModelReadError(const Error& error, const std::string& model_file);

// The models of `kind` of the languages beside `code`, which the attack may
// try.
std::vector<const attack::InstalledModel*> OtherLanguages(const attack::ModelCatalogue& catalogue,
                                                          attack::ModelKind kind,
                                                          const std::string& code);

// Whether a verdict asks why: a reading probably wrong, or one whose runs
// agree on what reads unlike real text.
bool WorthACause(const ReportFacts& facts);

// Something that may have sunk a reading, which the command can test: the
// counts of the text, or another attack (without the crib, in another
// language) that reads likely right.
struct Cause {
  std::string hint;  // what to say, as "it reads as English: try --language en"
  std::function<bool()> holds;
};

// The hint of the first cause that holds, in the order given (the cheap
// ones first); empty when none does.
std::string LikeliestCause(const std::vector<Cause>& causes);

// Passes the reading on to `next`, counting the lines that went out, so that
// a failure after some of them can say so.
class CountingSink final : public ByteSink {
 public:
  explicit CountingSink(ByteSink& next) : next_(next) {}
  void Write(std::string_view bytes) override;
  void WriteUnchecked(std::string_view bytes) override;
  void EndUnchecked(bool sound) override { next_.EndUnchecked(sound); }
  std::uint64_t Bytes() const { return bytes_; }
  std::uint64_t Lines() const { return lines_; }

 private:
  void Count(std::string_view bytes);
  ByteSink& next_;
  std::uint64_t bytes_ = 0;
  std::uint64_t lines_ = 0;
};

// The failure of an attack whose input `input` read otherwise the second
// time, at `line` (0 when only its end told), with what became of `output`:
// left as it was, or what had gone out through `sink` by then.
Error InputChanged(const std::string& input, std::uint64_t line, const CommandOutput& output,
                   const CountingSink& sink);

// What watches a search beside its progress line: what the line says after
// its figures (the best reading so far), and Ctrl+C, which `interrupt`
// passes on to the search as `stop`.
struct SearchWatch {
  std::function<std::string()> detail;
  const InterruptRequest* interrupt = nullptr;
  attack::SearchInterrupt* stop = nullptr;
};

// Runs `search` on a thread of its own while a progress line shows how far
// it has come: by the moves done out of `planned_moves`, or under a time
// budget by the time spent. Without a thread to spare it runs here, with no
// line (and no Ctrl+C but the system's).
void RunWithProgress(const std::function<void()>& search,
                     std::optional<std::chrono::milliseconds> budget, std::uint64_t planned_moves,
                     const std::atomic<std::uint64_t>& moves_done, int output_fd, bool show,
                     const SearchWatch& watch = {});

}  // namespace homofon::cli
