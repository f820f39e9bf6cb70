// SPDX-License-Identifier: GPL-3.0-or-later
// homofon-cli stats: what a cipher's symbols say before any attack, as
// people who solve ciphers look first: how many there are and how often
// each stands, and the pairs of symbols it repeats, in the order written,
// at each distance, and along the walks a grid may have been written in.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "attack/input/cipher.h"
#include "attack/transposition/order_statistics.h"
#include "attack/transposition/transform.h"
#include "cli/attack_form.h"
#include "cli/attack_transposition.h"
#include "cli/command_input.h"
#include "cli/command_options.h"
#include "cli/json.h"
#include "cli/subcommands.h"
#include "core/platform/output_file.h"

namespace homofon::cli {

namespace {

// The distances and walks each list shows, at most: the rest are in the
// report.
constexpr std::size_t kShownRanks = 10;
// Walks one to this many rows down a letter.
constexpr std::size_t kMostRowsDown = 3;

// Measures each input in full before writing anything, so one bad input ends the command with no
// figures printed for the others. An input's text is read into memory and parsed twice, once into
// symbols and once into grid rows; FiguresOf combines the two into one Figures. Text and Json both
// render from that record, the first cutting the ranked lists short and the second giving them
// whole. The parsed options choose the symbol form and where the two renderings go.
struct StatsOptions {
  std::vector<std::string> inputs;
  std::string symbols = "chars";
  std::optional<std::string> separator;
  std::string alphabet;
  std::string report;  // empty: none; "-": standard output
};

// The name is kept as finished text, because both renderings print it as it stands.
struct Ranked {
  std::string name;  // the distance, or the walk as --transform writes it
  std::size_t repeats = 0;
};

// What one input yields. The two lists are stored already ranked, so a renderer that wants the top
// entries takes them from the front.
struct Figures {
  std::string input;
  std::size_t places = 0;
  std::size_t distinct = 0;
  double coincidence = 0;
  std::size_t repeated_pairs = 0;
  std::size_t repeated_triples = 0;
  std::size_t rows = 0;
  std::size_t columns = 0;  // 0: rows of unequal length
  std::vector<Ranked> distances;
  std::vector<Ranked> walks;
};

// Most repeats first. The sort is stable, so equal counts keep the order they were added in:
// distances 1, 2, 3 with 4, 7, 4 repeats come out as 2, 1, 3.
void RankDown(std::vector<Ranked>& ranked) {
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const Ranked& a, const Ranked& b) { return a.repeats > b.repeats; });
}

// Expects a cipher of exactly one stretch with the line breaks already taken out, and a grid made
// from the same text; FiguresOfInput sees to both before calling.
Figures FiguresOf(const std::string& name, const attack::Cipher& cipher, const attack::Grid& grid) {
  Figures figures;
  figures.input = name;
  const std::vector<std::uint32_t>& symbols = cipher.stretches[0];
  figures.places = symbols.size();
  figures.distinct = cipher.symbols.size();
  figures.coincidence = attack::IndexOfCoincidence(symbols);
  figures.repeated_pairs = attack::RepeatedPairs(symbols);
  figures.repeated_triples = attack::RepeatedTriples(symbols);
  figures.rows = grid.row_lengths.size();
  // Emptiness is tested first because front() needs an element. Rows of 5, 5 and 3 are no
  // rectangle: columns becomes 0, which the renderers take as no common width, and no walks are
  // tried.
  const bool rectangle =
      !grid.row_lengths.empty() &&
      std::all_of(grid.row_lengths.begin(), grid.row_lengths.end(),
                  [&](std::size_t length) { return length == grid.row_lengths.front(); });
  figures.columns = rectangle ? grid.row_lengths.front() : 0;
  // Distances stop at half the length: 10 symbols give 1 to 5, while 0 or 1 symbol gives an empty
  // list. Each distance costs a separate count over the symbols, so the number of counts grows
  // with the text.
  for (std::size_t distance = 1; distance <= symbols.size() / 2; ++distance) {
    figures.distances.push_back(
        {std::to_string(distance), attack::RepeatedPairs(symbols, distance)});
  }
  RankDown(figures.distances);
  if (rectangle && figures.rows > 1) {
    // A step down stays below the number of rows, so 2 rows try only 1 down. A grid of 5 rows of
    // 17 tries 1 to 3 down with 0 to 16 across, 51 walks in all.
    for (std::size_t down = 1; down <= std::min(kMostRowsDown, figures.rows - 1); ++down) {
      for (std::size_t across = 0; across < figures.columns; ++across) {
        const std::string written = "ndown:" + std::to_string(down) + "," + std::to_string(across);
        // value() would throw on text that does not parse, but this text is built from the loop
        // counters, as in ndown:1,2, and never comes from the user. A change to the notation
        // ParseTransform reads must be made here too.
        const Expected<std::vector<std::uint32_t>> order =
            attack::PlaintextOrder(grid, {attack::ParseTransform(written).value()});
        // A walk that gives no order on this grid is left out of the list rather than ranked with
        // 0 repeats.
        if (!order) continue;
        figures.walks.push_back(
            {written, attack::RepeatedPairs(attack::InLettersOrder(symbols, *order))});
      }
    }
    RankDown(figures.walks);
  }
  return figures;
}

// The buffer holds only lines of fixed wording and numbers. The input's name and the ranked lists
// can be of any length, so they are appended to the string directly and never cut.
std::string Text(const Figures& figures) {
  char line[200];
  std::string text = figures.input + "\n";
  // Multiplicity is distinct symbols over places: 25 distinct in 100 places print 0.250. An empty
  // input prints 0 instead of dividing by zero.
  std::snprintf(line, sizeof line, "  symbols %zu, distinct %zu, multiplicity %.3f\n",
                figures.places, figures.distinct,
                figures.places
                    ? static_cast<double>(figures.distinct) / static_cast<double>(figures.places)
                    : 0.0);
  text += line;
  // Against symbols drawn alike from the distinct ones: about 1 for a cipher
  // that spreads its letters evenly over many homophones.
  std::snprintf(line, sizeof line,
                "  index of coincidence %.4f (%.2f times that of the distinct symbols drawn "
                "alike)\n",
                figures.coincidence, figures.coincidence * static_cast<double>(figures.distinct));
  text += line;
  std::snprintf(line, sizeof line, "  repeated pairs %zu, repeated triples %zu\n",
                figures.repeated_pairs, figures.repeated_triples);
  text += line;
  if (figures.columns > 0) {
    std::snprintf(line, sizeof line, "  a grid of %zu rows of %zu\n", figures.rows,
                  figures.columns);
  } else {
    std::snprintf(line, sizeof line, "  %zu rows, not all of one length\n", figures.rows);
  }
  text += line;
  // Writes nothing for an empty list, not even its heading, so a grid without walks has no such
  // line. Each entry is the name followed by its count: distance 19 with 37 repeats, then 5 with
  // 30, reads "19 37, 5 30".
  const auto list = [&](const char* head, const std::vector<Ranked>& ranked, const char* noun) {
    if (ranked.empty()) return;
    text += head;
    for (std::size_t i = 0; i < std::min(kShownRanks, ranked.size()); ++i) {
      text += (i ? ", " : " ") + std::string(noun) + ranked[i].name + " " +
              std::to_string(ranked[i].repeats);
    }
    text += "\n";
  };
  list("  pairs repeated at each distance, most first:", figures.distances, "");
  list("  pairs repeated along each walk of the grid, most first:", figures.walks, "");
  return text;
}

// One object on one line, closed by a line end, so the objects of several inputs can simply be
// joined. symbols is the option's value as the user gave it.
std::string Json(const Figures& figures, const std::string& symbols) {
  std::string json = "{\"input\":" + JsonString(figures.input);
  json += ",\"symbols\":" + JsonString(symbols);
  json += ",\"places\":" + std::to_string(figures.places);
  json += ",\"distinct\":" + std::to_string(figures.distinct);
  json += ",\"multiplicity\":" + JsonNumber(figures.places ? static_cast<double>(figures.distinct) /
                                                                 static_cast<double>(figures.places)
                                                           : 0.0,
                                            4);
  json += ",\"index_of_coincidence\":" + JsonNumber(figures.coincidence, 5);
  json += ",\"repeated_pairs\":" + std::to_string(figures.repeated_pairs);
  json += ",\"repeated_triples\":" + std::to_string(figures.repeated_triples);
  json += ",\"rows\":" + std::to_string(figures.rows);
  // The parentheses keep the choice apart from the joining with +. A width of 0 is written as a
  // bare null.
  json += ",\"columns\":" + (figures.columns ? std::to_string(figures.columns) : "null");
  json += ",\"distances\":[";
  for (std::size_t i = 0; i < figures.distances.size(); ++i) {
    // The distance goes out unquoted, as a JSON number, which holds because its name is made by
    // std::to_string. A walk's name contains a colon and a comma and has to be quoted as a string.
    json += std::string(i ? "," : "") + "{\"distance\":" + figures.distances[i].name +
            ",\"repeated_pairs\":" + std::to_string(figures.distances[i].repeats) + "}";
  }
  json += "],\"walks\":[";
  for (std::size_t i = 0; i < figures.walks.size(); ++i) {
    json += std::string(i ? "," : "") + "{\"transform\":" + JsonString(figures.walks[i].name) +
            ",\"repeated_pairs\":" + std::to_string(figures.walks[i].repeats) + "}";
  }
  return json + "]}\n";
}

Expected<Figures> FiguresOfInput(const AttackForm& form, const std::string& name) {
  Expected<RereadableInput> input = RereadableInput::Open(name);
  if (!input) return tl::unexpected(input.error());
  std::string text;
  bool too_large = false;
  // Returning false asks for the reading to stop. The piece that would cross the limit is not
  // appended, so text never grows beyond kLargestGridBytes; a text of exactly that size is still
  // accepted.
  const Expected<void> read = input->ReadFirst(kStandardError, true, [&](std::string_view piece) {
    too_large = text.size() + piece.size() > kLargestGridBytes;
    if (!too_large) text += piece;
    return !too_large;
  });
  if (!read) return tl::unexpected(read.error());
  if (too_large) {
    // Shifting right by 20 turns bytes into whole MiB, so the message follows the constant.
    return Fail(ErrorKind::kInput, input->Name() + " is too long for stats (more than " +
                                       std::to_string(kLargestGridBytes >> 20) + " MiB)");
  }
  const std::unique_ptr<attack::CipherReader> reader = form.Reader();
  attack::CipherReading reading = attack::ReadWhole(*reader, {std::string_view(text)});
  if (reading.fault != attack::ReadFault::kNone) {
    return Fail(ErrorKind::kInput, form.DescribeFault(reading, input->Name()));
  }
  Expected<attack::Grid> grid = GridOf(form, text, input->Name());
  if (!grid) return tl::unexpected(grid.error());
  // The figures need every symbol in one unbroken run: across a gap, symbols would count as
  // neighbours that are not. This check also makes stretches[0] valid below and in FiguresOf.
  if (reading.cipher.stretches.size() != 1 || reading.cipher.Sampled() != reading.cipher.total) {
    return Fail(ErrorKind::kInput, input->Name() + " holds too many symbols for stats (" +
                                       std::to_string(reading.cipher.total) + ")");
  }
  // Homofon text keeps its line ends in the sample: they are no symbols.
  std::erase(reading.cipher.stretches[0], attack::kLineBreak);
  return FiguresOf(input->Name(), reading.cipher, *grid);
}

ExitStatus RunStatsCommand(const StatsOptions& options) {
  AttackCommandOptions form_options;
  form_options.symbols = options.symbols;
  form_options.separator = options.separator;
  form_options.alphabet = options.alphabet;
  // groups is read as Homofon text; every other value goes to the symbol text form.
  Expected<std::unique_ptr<AttackForm>> form = options.symbols == "groups"
                                                   ? MakeHomofonTextForm(form_options)
                                                   : MakeSymbolTextForm(form_options);
  if (!form) return ReportFailure(form.error());
  std::vector<Figures> all;
  for (const std::string& name : InputsOrStandardInput(options.inputs)) {
    Expected<Figures> figures = FiguresOfInput(**form, name);
    if (!figures) return ReportFailure(figures.error());
    all.push_back(std::move(*figures));
  }
  std::string text;
  std::string json;
  for (const Figures& figures : all) {
    text += Text(figures);
    json += Json(figures, options.symbols);
  }
  // With "-" the JSON takes the place of the text on standard output, so the two are never mixed
  // there.
  const bool report_to_standard_output = options.report == "-";
  if (!options.report.empty()) {
    Expected<CommandOutput> report =
        OpenCommandOutput(report_to_standard_output ? std::string() : options.report);
    if (!report) return ReportFailure(report.error());
    DescriptorSink sink(report->Descriptor());
    sink.Write(json);
    // The report is finished before the text is printed, so a report that fails ends the command
    // without any text.
    if (const std::optional<Error> failure = report->Finish(sink)) return ReportFailure(*failure);
  }
  if (!report_to_standard_output) {
    DescriptorSink out(kStandardOutput);
    out.Write(text);
    if (const std::optional<Error> failure = out.Failure()) return ReportFailure(*failure);
  }
  return ExitStatus::kOk;
}

}  // namespace

void RegisterStatsCommand(CLI::App& app, ExitStatus& status) {
  // Held by shared pointer because the parser writes into these fields, and the callback reads
  // them, after this function has returned.
  auto options = std::make_shared<StatsOptions>();
  CLI::App* command = app.add_subcommand(
      "stats",
      "What a cipher's symbols say before any attack: how many there are, distinct and in all, "
      "how often two places hold the same one, and the pairs of symbols it repeats, as written, "
      "at each distance and along the walks a grid may have been written in (ndown:D,A of "
      "--transform), ranked: a right order repeats more pairs than chance gives. Input as "
      "attack reads it, each line a row of the grid");
  command->footer(kExitStatusFooter);
  AddInputFiles(*command, options->inputs, "each its own figures");
  command
      ->add_option("--symbols", options->symbols,
                   "How the text writes its symbols, as for attack: chars, words, digits:N or "
                   "groups")
      ->check(CheckSymbols)
      ->capture_default_str();
  AddSeparatorOption(*command, options->separator);
  command
      ->add_option("--alphabet", options->alphabet,
                   "For --symbols groups: the key's alphabet, as keygen takes it")
      ->type_name("FILE|ascii")
      ->check(NotEmpty());
  command
      ->add_option("--report", options->report,
                   "Write the figures as JSON, one object a line for each input, every distance "
                   "and walk ranked, to FILE ('-': standard output, instead of the text)")
      ->type_name("FILE|-")
      ->check(NotEmpty());
  command->callback([&status, options] { status = RunStatsCommand(*options); });
}

}  // namespace homofon::cli
