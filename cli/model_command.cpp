// SPDX-License-Identifier: GPL-3.0-or-later
// model build, show and list: the attack's models, of any language, from any
// text, and what is there to be used.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "attack/model/language_model.h"
#include "attack/model/letter_model.h"
#include "attack/model/model_catalogue.h"
#include "attack/model/model_file.h"
#include "attack/training/letter_case.h"
#include "attack/training/model_builder.h"
#include "cli/attack_report.h"
#include "cli/command_input.h"
#include "cli/command_options.h"
#include "cli/key_material.h"
#include "cli/subcommands.h"
#include "core/platform/user_data_directory.h"
#include "core/text/text.h"
#include "core/text/utf8_path.h"

namespace homofon::cli {

namespace {

// An empty string means that the option was not given. RunBuild relies on this to choose the
// model's kind, its letters and its destination.
struct BuildOptions {
  std::vector<std::string> inputs;
  std::string output;
  std::string language;
  std::string name;
  std::string letters;
  std::string plain;
  std::string alphabet;
  bool quiet = false;
};

// UTF-8 in pieces of any size, a character cut between two pieces carried
// over; the byte offset of the first invalid sequence when there is one.
class PieceDecoder {
 public:
  // The characters of `piece` (and of what the last piece left), or false
  // at invalid UTF-8.
  bool Decode(std::string_view piece, Text& text) {
    // `text` is the caller's buffer, reused from piece to piece, so it holds the characters of
    // this call alone.
    text.clear();
    // The carried bytes go in front, so index 0 of `bytes` lies at `offset_` in the input. If the
    // three bytes of '€' are cut after the first, that byte is carried with `offset_` at 0; the
    // next call decodes all three and moves `offset_` to 3.
    std::string bytes = carry_ + std::string(piece);
    carry_.clear();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 0;
    while (at < bytes.size()) {
      const Utf8Character c = ReadUtf8Character(data + at, bytes.size() - at);
      // A negative length marks bytes that can never become a character. `text` then holds only
      // what came before them, and ReadText does not pass it on.
      if (c.length < 0) {
        invalid_at_ = offset_ + at;
        return false;
      }
      // Length zero means the bytes so far begin a character but do not complete it, so they wait
      // for the next piece instead of counting as an error.
      if (c.length == 0) {
        carry_ = bytes.substr(at);
        break;
      }
      text.push_back(c.code_point);
      at += static_cast<std::size_t>(c.length);
    }
    // Moves past decoded bytes only. Carried bytes are not counted yet, so `offset_` points at the
    // first of them, which is the place Finish reports.
    offset_ += at;
    return true;
  }
  // The input ended: a character cut short is invalid.
  bool Finish() {
    if (carry_.empty()) return true;
    invalid_at_ = offset_;
    return false;
  }
  // Means something only after Decode or Finish has answered false.
  std::uint64_t InvalidAt() const { return invalid_at_; }

 private:
  // The beginning of a character that the last piece cut off, or empty.
  std::string carry_;
  // Where in the input the next call's bytes begin, those in `carry_` included.
  std::uint64_t offset_ = 0;
  std::uint64_t invalid_at_ = 0;
};

// Reads every input as UTF-8, handing each piece's characters to `take` and
// calling `end_input` after each input; the error names the input and the
// byte at fault.
Expected<void> ReadText(std::vector<RereadableInput>& inputs, bool again, int output_fd, bool quiet,
                        const std::function<void(TextView)>& take,
                        const std::function<void()>& end_input) {
  // Each input gets its own decoder, so a character cut off at the end of one file is an error
  // there and is never joined to the start of the next.
  for (RereadableInput& input : inputs) {
    PieceDecoder decoder;
    Text text;
    bool valid = true;
    // The answer goes back to the reader, and `valid` keeps it for the checks after the reading,
    // which must tell bad UTF-8 from other reasons for ending.
    const PieceReader reader = [&](std::string_view piece) {
      valid = decoder.Decode(piece, text);
      if (valid) take(text);
      return valid;
    };
    if (again) {
      const Expected<bool> read = input.ReadAgain(output_fd, quiet, reader);
      if (!read) return tl::unexpected(read.error());
      // A false answer counts as a changed input only while the text was valid; after bad UTF-8
      // the message below, with its offset, is the right one.
      if (valid && !*read) {
        return Fail(ErrorKind::kInput, input.Name() + " changed while it was read");
      }
    } else {
      const Expected<void> read = input.ReadFirst(output_fd, quiet, reader);
      if (!read) return tl::unexpected(read.error());
    }
    // Finish is asked only while all pieces were valid. A failed Decode leaves the carry empty, so
    // Finish would answer true and hide the error.
    if (valid) valid = decoder.Finish();
    if (!valid) {
      return Fail(ErrorKind::kInput, InputName(input.Name()) + ": not valid UTF-8 at byte offset " +
                                         std::to_string(decoder.InvalidAt()));
    }
    end_input();
  }
  return {};
}

// --letters: each letter once, by its capital, in the order given.
Expected<std::vector<attack::CasePair>> ParseLetters(const std::string& option) {
  const Expected<Text> text = DecodeUtf8(option);
  if (!text) return Fail(ErrorKind::kUsage, "--letters: not valid UTF-8");
  std::vector<attack::CasePair> letters;
  for (const char32_t c : *text) {
    // Both cases of a letter lead to the same capital, which is what the test for repeats
    // compares: "aA" is refused just as "aa" is.
    const char32_t capital = attack::CapitalLetter(c);
    // Refuses the space, the control characters below it, and the range from 0x7F to 0x9F.
    if (c <= U' ' || (c >= 0x7F && c < 0xA0)) {
      return Fail(ErrorKind::kUsage, "--letters: the letters alone, with no space between them");
    }
    const bool twice = std::any_of(letters.begin(), letters.end(),
                                   [&](const attack::CasePair& p) { return p.capital == capital; });
    if (twice) {
      return Fail(ErrorKind::kUsage, "--letters: '" + EncodeUtf8(TextView(&c, 1)) +
                                         "' is given twice (a letter in either case is one)");
    }
    // The small letter is derived from the capital, not taken from the input, so "a" and "A" give
    // the same pair.
    letters.push_back({capital, attack::SmallLetter(capital)});
  }
  return letters;
}

// Capitals with nothing between them, the form that --letters takes.
std::string LetterList(const std::vector<attack::CasePair>& letters) {
  Text text;
  for (const attack::CasePair& pair : letters) text.push_back(pair.capital);
  return EncodeUtf8(text);
}

// Works from cheap to costly: options, destination folder, inputs, then one or two readings of the
// text. The output is opened only when the finished model is in memory, so a failure before that
// leaves an existing model file as it was.
ExitStatus RunBuild(const BuildOptions& options) {
  if (!attack::IsLanguageCode(options.language)) {
    return ReportFailure({ErrorKind::kUsage,
                          "--language: a language's code is 1 to 15 of a-z, 0-9, '-' and '_', a "
                          "letter first",
                          std::nullopt});
  }
  const Expected<Text> name = DecodeUtf8(options.name);
  // The length is counted in bytes but the controls are looked for among characters: 64 plain
  // letters fit, 33 two-byte ones do not. A tab or line break in a name would also upset the
  // tab-separated lines that RunList prints.
  if (!name || name->empty() || options.name.size() > 64 ||
      std::any_of(name->begin(), name->end(), [](char32_t c) { return c < U' '; })) {
    return ReportFailure({ErrorKind::kUsage,
                          "--name: the language's name in words, 1 to 64 bytes of UTF-8",
                          std::nullopt});
  }
  if (!options.alphabet.empty() && !options.plain.empty()) {
    return ReportFailure({ErrorKind::kUsage,
                          "--plain is for letter models: one with --alphabet reads Homofon text",
                          std::nullopt});
  }
  attack::ModelPlan plan;
  plan.language.code = options.language;
  plan.language.name = options.name;
  // No --plain at all falls to the letters kind, the default the help text promises. With
  // --alphabet this choice is replaced below.
  plan.kind = options.plain == "letters+space" ? attack::ModelKind::kLettersAndSpace
                                               : attack::ModelKind::kLetters;
  if (!options.alphabet.empty()) {
    // "default" names the default key's alphabet, which AlphabetFromOption
    // gives for no option (a file of that name is given as ./default).
    const Expected<Alphabet> alphabet =
        AlphabetFromOption(options.alphabet == "default" ? "" : options.alphabet);
    if (!alphabet) return ReportFailure(alphabet.error());
    plan.kind = attack::ModelKind::kHomofonText;
    // Rows count from 1 to kSymbolRows inclusive. Only a row of exactly one character adds to the
    // plan's alphabet; others are passed over.
    for (int row = 1; row <= kSymbolRows; ++row) {
      if ((*alphabet)[row].size() == 1) plan.alphabet.push_back((*alphabet)[row][0]);
    }
  }
  if (!options.letters.empty()) {
    Expected<std::vector<attack::CasePair>> letters = ParseLetters(options.letters);
    if (!letters) return ReportFailure(letters.error());
    plan.language.letters = std::move(*letters);
  }

  // Without -o, the model goes where the attack finds it by its language.
  std::string output = options.output;
  if (output.empty()) {
    // With no data directory this is just "models", whose parent path is empty, and that is what
    // the next test looks for.
    const std::filesystem::path folder = UserDataDirectory() / "models";
    if (folder.parent_path().empty()) {
      return ReportFailure({ErrorKind::kUsage,
                            "the system names no data folder for this user: say where the model "
                            "goes with -o",
                            std::nullopt});
    }
    std::error_code error;
    // A folder that is already there is no error. The error-code form reports a failure through
    // `error`, so it can become an ordinary message.
    std::filesystem::create_directories(folder, error);
    if (error) {
      return ReportFailure({ErrorKind::kOutput,
                            "cannot make " + PathToUtf8(folder) + ": " + error.message(),
                            std::nullopt});
    }
    output = PathToUtf8(folder / attack::ModelFileName(plan.kind, plan.language.code));
  }

  std::vector<RereadableInput> inputs;
  // All inputs are opened before any is read, so a wrong name in last place is reported before
  // time goes into the first file.
  for (const std::string& file : InputsOrStandardInput(options.inputs)) {
    Expected<RereadableInput> input = RereadableInput::Open(file);
    if (!input) return ReportFailure(input.error());
    inputs.push_back(std::move(*input));
  }
  // The letters not given are the text's own: a first reading counts them.
  const bool census = plan.language.letters.empty();
  if (census) {
    attack::LetterCensus letters;
    if (Expected<void> read = ReadText(
            inputs, false, kStandardError, options.quiet, [&](TextView t) { letters.Feed(t); },
            [] {});
        !read) {
      return ReportFailure(read.error());
    }
    plan.language.letters = letters.Letters();
    // Tested here to give a message that names the count and the way out, before the builder is
    // started with too few letters.
    if (plan.language.letters.size() < 2) {
      return ReportFailure({ErrorKind::kInput,
                            "the text has " + std::to_string(plan.language.letters.size()) +
                                " letters that are common in it, and a model needs two at least "
                                "(or name them with --letters)",
                            std::nullopt});
    }
  }
  Expected<std::unique_ptr<attack::ModelBuilder>> builder = attack::ModelBuilder::Start(plan);
  if (!builder) {
    Error error = builder.error();
    // When the letters were counted from the text, a plan refused as misuse is reported as an
    // input error, since the user did not choose those letters.
    if (census && error.kind == ErrorKind::kUsage) error.kind = ErrorKind::kInput;
    return ReportFailure(error);
  }
  // `census` also serves as `again`: after a count this is the second reading, which can find that
  // an input has changed; with --letters given it is the first and only one.
  if (Expected<void> read = ReadText(
          inputs, census, kStandardError, options.quiet, [&](TextView t) { (*builder)->Feed(t); },
          [&] { (*builder)->EndInput(); });
      !read) {
    return ReportFailure(read.error());
  }
  Expected<attack::BuiltModel> model = (*builder)->Finish();
  if (!model) return ReportFailure(model.error());

  Expected<CommandOutput> out = OpenCommandOutput(output);
  if (!out) return ReportFailure(out.error());
  DescriptorSink sink(out->Descriptor());
  // No result is taken from the write itself; a failure comes out through Finish, which is given
  // the sink, so the summary below is printed only after a successful finish.
  sink.Write(model->bytes);
  if (const std::optional<Error> failure = out->Finish(sink)) return ReportFailure(*failure);
  if (!options.quiet) {
    const attack::BuildFigures& f = model->figures;
    // Homofon text is counted in characters and the letter models in letters, so this picks the
    // unit in both places of the summary. Shifting the limit right by 20 gives it in units of
    // 1,048,576.
    const bool text = plan.kind == attack::ModelKind::kHomofonText;
    char bits[64];
    std::snprintf(bits, sizeof bits, "%.3f", f.held_out_bits);
    ReportError("model build: " + options.name + " (" + options.language + "), " +
                CountOf(plan.language.letters.size(), "letter", "letters") + " " +
                LetterList(plan.language.letters) + "; " +
                CountOf(f.passages, "distinct passage", "distinct passages") + " (" +
                CountOf(f.repeats, "repeat", "repeats") + " left out), " +
                CountOf(f.trained, text ? "character" : "letter", text ? "characters" : "letters") +
                " trained on" +
                (f.text_cut ? " (the first " + std::to_string(attack::kMostTextCharacters >> 20) +
                                  " Mi of the text; the rest was left out)"
                            : "") +
                "; " + CountOf(f.held_out, "passage", "passages") + " held out, " + bits +
                " bits a " + (text ? "character" : "letter") + "; written to " + out->name);
  }
  return ExitStatus::kOk;
}

// The two letter kinds read exactly as the values of --plain. The switch has no default, so a
// compiler can warn when a kind is added without a name; the empty string after it is for a value
// outside the three.
std::string KindName(attack::ModelKind kind) {
  switch (kind) {
    case attack::ModelKind::kHomofonText:
      return "Homofon text";
    case attack::ModelKind::kLetters:
      return "letters";
    case attack::ModelKind::kLettersAndSpace:
      return "letters+space";
  }
  return {};
}

// `format` must take exactly one double. A result longer than the buffer is cut short, not written
// past its end.
std::string Figure(double value, const char* format) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Reads the head first, since its kind decides which loader and which figures come next.
ExitStatus RunShow(const std::string& file_name) {
  const std::filesystem::path file = PathFromUtf8(file_name);
  const Expected<attack::ModelHead> head = attack::LoadModelHead(file);
  if (!head) return ReportFailure({ErrorKind::kInput, head.error().message, std::nullopt});
  const attack::LanguageFacts& language = head->language;
  std::string letters;
  for (const attack::CasePair& pair : language.letters) {
    // Gives "Aa Bb": a space before every letter but the first, and the small form only where it
    // differs, so a letter without case appears once.
    letters += (letters.empty() ? "" : " ") + EncodeUtf8(TextView(&pair.capital, 1));
    if (pair.small != pair.capital) letters += EncodeUtf8(TextView(&pair.small, 1));
  }
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // Megabytes here are decimal: 2,500,000 bytes show as 2.50 MB.
  std::string out = "file: " + file_name + " (" + Figure(size / 1e6, "%.2f") + " MB)\n";
  out += "kind: " + KindName(head->kind) + "\n";
  out += "language: " + language.code + " (" + language.name + ")\n";
  out += "letters: " + std::to_string(language.letters.size()) + ": " + letters + "\n";
  if (head->kind == attack::ModelKind::kHomofonText) {
    const Expected<attack::LanguageModel> model = attack::LoadLanguageModel(file);
    if (!model) return ReportFailure({ErrorKind::kInput, model.error().message, std::nullopt});
    out += "alphabet: " + std::to_string(model->characters.size()) + " characters\n";
    out += "orders: " + std::to_string(attack::kFoldedOrder) + " (folded classes), " +
           std::to_string(attack::kFullOrder) + " (whole characters)\n";
    out += "trained on: " + std::to_string(model->training_characters) + " characters\n";
    // The 2.0 in the divisor makes this the mean of the two costs, and the other divisors bring it
    // to bits: 3 bits for the folded and 4 for the full show as 3.500.
    out += "held out: " +
           Figure((model->expected_folded_cost + model->expected_full_cost) / 256.0 /
                      (2.0 * attack::kCostScale),
                  "%.3f") +
           " bits a character\n";
    out += "characters needed: about " + std::to_string(model->characters_needed) + "\n";
  } else {
    // The loader takes a plain form, not a model kind. Homofon text was handled above, so whatever
    // is not letters+space is letters here.
    const attack::PlainForm plain = head->kind == attack::ModelKind::kLettersAndSpace
                                        ? attack::PlainForm::kLettersAndSpace
                                        : attack::PlainForm::kLetters;
    const Expected<attack::LetterModel> model = attack::LoadLetterModel(file, plain);
    if (!model) return ReportFailure({ErrorKind::kInput, model.error().message, std::nullopt});
    std::uint64_t trained = 0;
    // Sums only as many entries as the language has letters, so the figure is a count of letters.
    for (std::size_t i = 0; i < language.letters.size(); ++i) trained += model->counts[i];
    out += "order: " + std::to_string(attack::kLetterOrder) + " letters\n";
    out += "table: " + Figure(model->costs.size() / 1e6, "%.1f") + " MB in memory\n";
    out += "trained on: " + std::to_string(trained) + " letters\n";
    // One cost alone, so there is no halving as for Homofon text.
    out += "held out: " + Figure(model->expected_cost / 256.0 / attack::kLetterCostScale, "%.3f") +
           " bits a letter\n";
  }
  // Everything is gathered in `out` and written at the end, so a model whose head loads but whose
  // body does not leaves no half report on standard output.
  DescriptorSink sink(kStandardOutput);
  sink.Write(out);
  return ExitStatus::kOk;
}

// Having no models, or some that cannot be read, is part of the listing and not a failure: the
// status is still success.
ExitStatus RunList() {
  const std::vector<std::filesystem::path> folders = ModelFolders();
  const attack::ModelCatalogue catalogue = attack::FindModels(folders);
  std::string out;
  for (const attack::InstalledModel& model : catalogue.models) {
    // Compares addresses, so `model` must stay a reference into the catalogue; a copy would never
    // match. Of two models with the same kind and code, only the one FindModel picks is listed
    // without the mark.
    const bool used =
        attack::FindModel(catalogue, model.head.kind, model.head.language.code) == &model;
    out += model.head.language.code + "\t" + model.head.language.name + "\t" +
           KindName(model.head.kind) + "\t" + PathToUtf8(model.file) +
           (used ? "" : "\t(hidden by the one above)") + "\n";
  }
  for (const attack::UnreadableModel& model : catalogue.unreadable) {
    // The empty name and kind keep the path in the fourth column, where the lines for readable
    // models have it.
    out += "?\t\t\t" + PathToUtf8(model.file) + "\t(" + model.error.message + ")\n";
  }
  // Depends on the readable models alone, so this line can follow lines for unreadable ones. The
  // leading '#' sets it apart from the entries.
  if (catalogue.models.empty()) {
    out += "# no models in";
    for (const std::filesystem::path& folder : folders) out += " " + PathToUtf8(folder);
    out += "\n";
  }
  DescriptorSink sink(kStandardOutput);
  sink.Write(out);
  return ExitStatus::kOk;
}

}  // namespace

void RegisterModelCommand(CLI::App& app, ExitStatus& status) {
  CLI::App* command = app.add_subcommand(
      "model",
      "The attack's models of languages: build one from any text, show what a model file is, "
      "list the models the attack finds (the user's own, then those beside the program)");
  // Exactly one of build, show and list must follow; `model` alone is a usage error.
  command->require_subcommand(1);
  command->footer(kExitStatusFooter);

  // Shared with the callback because the options are filled and read during parsing, when this
  // function has already returned.
  auto build = std::make_shared<BuildOptions>();
  CLI::App* build_command = command->add_subcommand(
      "build",
      "Build a letter model (for attack --symbols chars or words) or, with --alphabet, a model "
      "of Homofon text, from UTF-8 text of one language: passages end at blank lines and at "
      "lines of a single '%'; every tenth is held out and scored, and the rest trained on. "
      "Without -o the model goes into the user's data folder, where attack --language finds it");
  AddInputFiles(*build_command, build->inputs, "the text of the language, in turn");
  AddOutputOption(*build_command, build->output);
  build_command
      ->add_option("--language", build->language,
                   "The language's code, as attack --language will name it (a-z, 0-9, '-', '_')")
      ->required();
  build_command->add_option("--name", build->name, "The language's name in words")->required();
  build_command->add_option(
      "--letters", build->letters,
      "The language's letters, in either case, with nothing between them (default: the "
      "letters that are common in the text); a letter with a mark that is not among them is "
      "written as its bare letter");
  // Other values are refused during parsing, which is why RunBuild can compare with
  // "letters+space" alone and take the rest as letters.
  build_command
      ->add_option("--plain", build->plain,
                   "letters (the default) or letters+space, as attack --plain reads it")
      ->check(CLI::IsMember({"letters", "letters+space"}));
  // An empty value has to be refused here, since RunBuild would take it for an option not given
  // and build a letter model instead.
  build_command
      ->add_option("--alphabet", build->alphabet,
                   "Build a model of Homofon text over a key's alphabet: a UTF-8 file of 94 "
                   "symbols, as keygen takes it, or 'ascii'; 'default' for the default key's")
      ->type_name("FILE|ascii|default")
      ->check(NotEmpty());
  AddQuietFlag(*build_command, build->quiet, "Say nothing on standard error but errors");
  build_command->callback([&status, build] { status = RunBuild(*build); });

  // A lone string, but held by shared pointer for the same reason as the build options: the parser
  // writes to it later.
  auto show_file = std::make_shared<std::string>();
  CLI::App* show = command->add_subcommand(
      "show",
      "What a model file is: its kind, language, letters, orders, size, the letters "
      "it was trained on and what held-out text scores");
  show->add_option("FILE", *show_file, "The model file")->required();
  show->callback([&status, show_file] { status = RunShow(*show_file); });

  CLI::App* list = command->add_subcommand(
      "list", "The models the attack finds, one a line: code, name, kind, file");
  list->callback([&status] { status = RunList(); });
}

}  // namespace homofon::cli
