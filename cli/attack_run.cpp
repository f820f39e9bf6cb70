// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/attack_run.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace homofon::cli {

namespace {

// The characters of the best reading that the progress line shows, at most:
// the line is cut to the terminal's width anyway.
constexpr std::size_t kPreviewCharacters = 200;

// The best reading so far, as the search hands it over and the progress
// line shows it: handed over on a search thread, shown from another.
class LiveBest {
 public:
  // Both references must stay valid for as long as the search or the progress line uses this
  // object.
  LiveBest(const AttackForm& form, const attack::Cipher& cipher) : form_(form), cipher_(cipher) {}

  // Only copies the reading, so the search thread is held up briefly; the scoring is left to Line.
  // A reading not yet shown is simply replaced by the newer one.
  void Take(const std::vector<int>& reading) {
    const std::lock_guard lock(mutex_);
    reading_ = reading;
    fresh_ = true;
  }

  // "best 2.61 bits/letter (English 2.50): ILIKEKILLING..." once there is a
  // reading; it is scored again only when a better one came.
  std::string Line() {
    // Copied out under the lock and scored after it is released, so that a search thread in Take
    // never waits for the scoring.
    std::vector<int> reading;
    {
      const std::lock_guard lock(mutex_);
      // Nothing new: the last line again, or an empty one before the first reading. line_ is
      // written below without the lock, so Line must not be called from two threads at once.
      if (!fresh_) return line_;
      fresh_ = false;
      reading = reading_;
    }
    const attack::ReadingEvidence evidence = form_.Score(cipher_, reading);
    // snprintf cuts the figures off at this size, so a long language name shortens the line and
    // cannot overrun the buffer.
    char figures[160];
    std::snprintf(figures, sizeof figures,
                  "best %.2f bits/%s (%s %.2f): ", evidence.bits_per_character,
                  form_.Nouns().scored_unit, form_.LanguageName().c_str(),
                  evidence.expected_bits_per_character);
    line_ = figures + form_.Preview(cipher_, reading, kPreviewCharacters);
    return line_;
  }

 private:
  const AttackForm& form_;
  const attack::Cipher& cipher_;
  std::mutex mutex_;
  std::vector<int> reading_;
  bool fresh_ = false;
  std::string line_;
};

}  // namespace

// Opens and reads the inputs, settles the keys, finds or applies a transposition, and runs the
// search. The result carries all that WriteText, FactsOf and ContentOf need later. `names` must
// not be empty, as the messages name one of the inputs.
Expected<std::unique_ptr<AttackedText>> ReadAndAttack(const AttackForm& form,
                                                      const std::vector<std::string>& names,
                                                      const AttackCommandOptions& options,
                                                      const GivenKeys& keys,
                                                      const SearchPlace& place) {
  // On the heap because settings.interrupt will point at its `stop`: the address stays good when
  // the pointer is returned.
  auto text = std::make_unique<AttackedText>();
  // The first reading keeps what the search needs, in memory that does not
  // grow with the text; the second writes the whole text as it reads.
  for (const std::string& name : names) {
    // All inputs are opened before any is read, so a name that cannot be opened fails before work
    // is spent on the others.
    Expected<RereadableInput> input = RereadableInput::Open(name);
    if (!input) return tl::unexpected(input.error());
    text->inputs.push_back(std::move(*input));
  }
  const std::unique_ptr<attack::CipherReader> reader = form.Reader();
  // A grid to transpose is kept whole, to find its rows.
  const bool grid = !options.transforms.empty() || options.find_transposition;
  std::string grid_text;
  bool grid_too_large = false;
  for (RereadableInput& input : text->inputs) {
    reader->BeginInput();
    const Expected<void> read = input.ReadFirst(
        place.output_fd, options.quiet || !place.show_progress, [&](std::string_view piece) {
          if (grid) {
            // grid_text gathers all inputs, so the limit is on their sum, and it is checked before
            // the piece is added. The flag tells this stop from one where the reader itself
            // refuses a piece.
            grid_too_large = grid_text.size() + piece.size() > kLargestGridBytes;
            if (grid_too_large) return false;
            grid_text += piece;
          }
          return reader->Feed(piece);
        });
    if (!read) return tl::unexpected(read.error());
    if (grid_too_large) {
      return Fail(ErrorKind::kUsage, input.Name() +
                                         " is too long to be read as a grid (more than " +
                                         std::to_string(kLargestGridBytes >> 20) + " MiB)");
    }
    // A reader that returns false wants no further input; Finish then tells whether there was a
    // fault.
    if (!reader->EndInput()) break;
  }
  attack::CipherReading reading = reader->Finish();
  if (reading.fault != attack::ReadFault::kNone) {
    // The index is held to the last input, in case the fault is counted past it.
    const std::string& name = text->inputs[std::min(reading.input, text->inputs.size() - 1)].Name();
    return Fail(ErrorKind::kInput, form.DescribeFault(reading, name));
  }
  text->cipher = std::move(reading.cipher);
  std::optional<attack::Grid> rows;
  if (grid) {
    Expected<attack::Grid> whole =
        WholeGridOf(form, grid_text, text->inputs.front().Name(), text->cipher);
    if (!whole) return tl::unexpected(whole.error());
    rows = std::move(*whole);
  }
  if (!options.transforms.empty()) {
    Expected<Transposition> transposed = Transpose(*rows, options.transforms, text->cipher);
    if (!transposed) return tl::unexpected(transposed.error());
    text->transposition = std::move(*transposed);
  }

  // A reference into the result: these settings stay with it after the search, for FactsOf and the
  // report.
  attack::SearchSettings& settings = text->settings;
  if (Expected<void> settled = form.Settle(text->cipher, keys, settings, text->passed_over);
      !settled) {
    return tl::unexpected(settled.error());
  }
  settings.seed = options.seed;
  settings.threads = place.threads;
  settings.effort = place.effort;
  settings.readings = static_cast<unsigned>(options.readings);
  settings.interrupt = &text->stop;
  if (options.find_transposition) {
    if (!options.quiet && place.show_progress) {
      ReportError("attack: glancing at the " +
                  std::to_string(CandidatesGlancedAt(settings.effort)) +
                  " transpositions that repeat the most pairs of symbols, a few runs each, and "
                  "reading the best of them at the effort asked for");
    }
    // The candidates are read with the settled keys and the chosen seed and effort, so this has to
    // come after the settings above.
    Expected<std::vector<ReadCandidate>> found =
        FindTransposition(form, *rows, text->cipher, settings);
    if (!found) return tl::unexpected(found.error());
    text->candidates = std::move(*found);
    // The first candidate's chain is the one used. With no candidates the chain is empty, and
    // Transpose still runs, so text->transposition is set either way.
    const std::vector<std::string> chain =
        text->candidates.empty() ? std::vector<std::string>{} : text->candidates.front().chain;
    Expected<Transposition> transposed = Transpose(*rows, chain, text->cipher);
    if (!transposed) return tl::unexpected(transposed.error());
    text->transposition = std::move(*transposed);
  }
  // The counter and the callback are hooked in only now, after the search for a transposition, so
  // the progress line shows the main attack alone.
  std::atomic<std::uint64_t> moves_done{0};
  settings.moves_done = &moves_done;
  LiveBest best(form, text->cipher);
  const bool live = place.show_progress && !options.quiet;
  // Without a progress line no callback is set, and the search copies no readings for nobody to
  // see.
  if (live) settings.on_better = [&best](const std::vector<int>& r) { best.Take(r); };

  // Holds an error until the search's lambda assigns the real outcome, so a search that never ran
  // cannot pass for a success.
  Expected<attack::AttackOutcome> attacked = Fail(ErrorKind::kSystem, "the search did not run");
  const auto started = std::chrono::steady_clock::now();
  SearchWatch watch;
  if (live) watch.detail = [&best] { return best.Line(); };
  watch.interrupt = place.interrupt;
  watch.stop = &text->stop;
  // An interrupt that came while the input was being read is passed on before the search starts.
  if (place.interrupt && place.interrupt->Requested()) text->stop.Interrupt();
  RunWithProgress([&] { attacked = form.Attack(text->cipher, settings); }, place.effort.budget,
                  form.PlannedMoves(text->cipher, settings), moves_done, place.output_fd, live,
                  watch);
  // Times the main attack only: reading the input and finding a transposition came before
  // `started`.
  text->searched = std::chrono::steady_clock::now() - started;
  // Nothing that the search handed on outlives it.
  settings.moves_done = nullptr;
  // The counter and `best` are locals, while the settings live on in the returned text and FactsOf
  // hands them to form.Causes, so both hooks are cleared, before any return.
  settings.on_better = {};
  if (!attacked) return tl::unexpected(attacked.error());
  text->outcome = std::move(*attacked);
  return text;
}

// Gives an error when an input cannot be read, a fault when it reads otherwise than the first
// time, and nothing when the text is written or `stopped` says so. The caller must ask `stopped`
// itself to tell the last two apart.
Expected<std::optional<InputFault>> WriteText(const AttackForm& form, AttackedText& text,
                                              const std::vector<int>& reading, ByteSink& sink,
                                              const std::function<bool()>& stopped, int output_fd,
                                              bool quiet) {
  if (text.transposition) {
    // The grid was read whole the first time: the letters go in their order.
    sink.Write(ReadingInRows(form, *text.transposition, text.cipher, reading));
    return std::nullopt;
  }
  for (const RereadableInput& input : text.inputs) {
    if (!input.StillWhole()) return InputFault{input.Name(), 0};
  }
  const std::unique_ptr<AttackForm::Writer> writer = form.ReadingWriter(text.cipher, reading, sink);
  for (RereadableInput& input : text.inputs) {
    writer->BeginInput();
    // The callback returns false both for a piece the writer refuses and for a stop; `sound` keeps
    // the two apart.
    bool sound = true;
    const Expected<bool> read = input.ReadAgain(output_fd, quiet, [&](std::string_view piece) {
      sound = writer->Feed(piece);
      return sound && !stopped();
    });
    if (read && *read && sound && !stopped()) sound = writer->EndInput();
    // Asked before the results are judged, since a read broken off by a stop would otherwise be
    // taken for a changed input.
    if (stopped()) return std::nullopt;
    if (!read) return tl::unexpected(read.error());
    // The writer knows the line only when it refused something; a read that ended early for
    // another reason gets 0.
    if (!sound || !*read) return InputFault{input.Name(), sound ? 0 : writer->FaultLine()};
  }
  // Reached only when each input was read to its end; a stop or a fault returns without it.
  writer->Finish();
  return std::nullopt;
}

// The facts point at the evidence inside `text`, so they must not outlive it.
ReportFacts FactsOf(const AttackForm& form, const AttackedText& text, bool find_causes) {
  const attack::AttackOutcome& outcome = text.outcome;
  ReportFacts facts{outcome.verdict.confidence, outcome.verdict.reason,     &outcome.evidence,
                    outcome.characters_needed,  text.cipher.symbols.size(), text.cipher.total};
  // A reading that is likely right needs no hint, so neither the form nor the causes are asked.
  if (facts.confidence == attack::Confidence::kLikelyRight) return facts;
  facts.hint = form.FormHint(text.cipher);
  // Testing causes may mean further attacks, so it is done only if the form has no hint, the
  // caller wants it, the verdict asks for a cause and the user has not interrupted.
  if (facts.hint.empty() && find_causes && WorthACause(facts) && !text.Interrupted()) {
    facts.hint = LikeliestCause(form.Causes(text.cipher, text.settings, outcome, text.searched));
  }
  return facts;
}

// The content points into `text` and at the form's names, so both must outlive it and any
// JsonReport made from it.
ReportContent ContentOf(const AttackForm& form, const AttackedText& text,
                        const AttackCommandOptions& options, const ReportFacts& facts) {
  ReportContent content;
  for (const RereadableInput& input : text.inputs) content.inputs.push_back(input.Name());
  content.symbols = options.symbols;
  content.language = options.language;
  // For "groups" `plain` stays empty, which the report writes as null. Otherwise an option left
  // out is filled in: "letters" without a divider, "letters+space" with one.
  if (options.symbols != "groups") {
    content.plain = options.plain.empty() ? (options.divider.empty() ? "letters" : "letters+space")
                                          : options.plain;
  }
  content.effort = options.effort;
  content.cipher = &text.cipher;
  content.settings = &text.settings;
  content.outcome = &text.outcome;
  content.plain_names = &form.PlainNames();
  content.crib = options.crib;
  content.facts = facts;
  content.nouns = form.Nouns();
  content.searched = text.searched;
  content.candidates = &text.candidates;
  // Without a transposition both fields stay empty, and the empty chain makes the report's
  // "transform" null.
  if (text.transposition) {
    content.transforms = text.transposition->written_chain;
    content.reading_as_written =
        ReadingAsWritten(form, *text.transposition, text.outcome.search.reading);
  }
  return content;
}

}  // namespace homofon::cli
