// SPDX-License-Identifier: GPL-3.0-or-later
// homofon-cli attack's part for ciphers of free homophones: symbols written
// as characters, as words or as groups of digits, each read as one letter
// of the language, or as a null.
#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "attack/input/symbol_text_reader.h"
#include "attack/input/symbol_text_writer.h"
#include "attack/model/model_catalogue.h"
#include "attack/model/model_file.h"
#include "attack/word_spacing.h"
#include "cli/attack_form.h"
#include "core/text/text.h"

namespace homofon::cli {

namespace {

// How --fix, the mapping and the output name the space of letters+space.
constexpr const char* kSpaceName = "space";
// A letter of --fix that holds a symbol out of the reading.
constexpr int kNullLetter = attack::kNull;
// Of a symbol, past how many of the text's symbols each is one of its own.
constexpr std::size_t kFewestForOwnSymbols = 20;

struct LetterFix {
  std::string symbol;
  int letter = -1;  // or kNullLetter
};

bool HasSpace(const Text& text) {
  return std::any_of(text.begin(), text.end(), [](char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\u00A0' ||
           c == U'\u3000' || (c >= U'\u2000' && c <= U'\u200A');
  });
}

bool AllDigits(std::string_view symbol) {
  return !symbol.empty() &&
         std::all_of(symbol.begin(), symbol.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What a symbol is, in the words of the form, for messages.
std::string FormWords(attack::SymbolForm form) {
  switch (form) {
    case attack::SymbolForm::kChars:
      return "one character";
    case attack::SymbolForm::kWords:
      return "a token without spaces";
    case attack::SymbolForm::kDigits:
      return "a group of digits";
  }
  return {};
}

// The letter named `name`: one of the model, case folded, "space" (or " ")
// for the space of letters+space, or "null"; nothing for none.
std::optional<int> LetterNamed(const attack::LetterModel& model, const std::string& name) {
  if (name == kNullName) return kNullLetter;
  const Text letter = DecodeUtf8(name).value_or(Text{});
  int number = -1;
  if (letter.size() == 1) {
    number = attack::LetterIndex(model, letter[0]);
  } else if (name == kSpaceName) {
    number = attack::LetterIndex(model, U' ');
  }
  if (number < 0) return std::nullopt;
  return number;
}

std::string LetterWanted(const attack::LetterModel& model) {
  return "one letter, either case" +
         std::string(model.plain == attack::PlainForm::kLettersAndSpace
                         ? ", 'space' for the space,"
                         : " ('space' only with --plain letters+space),") +
         " or 'null' for a symbol that stands for no letter";
}

// --fix SYMBOL=LETTER: a letter is never '=', so the symbol is all before the
// last '=' and may hold '=' itself. A letter of the model, case folded,
// "space" (or " ") for the space of letters+space, or "null".
Expected<std::vector<LetterFix>> ParseLetterFixes(const std::vector<std::string>& fixes,
                                                  attack::SymbolForm form,
                                                  const attack::LetterModel& model) {
  std::vector<LetterFix> parsed;
  for (const std::string& fix : fixes) {
    const std::size_t equals = fix.rfind('=');
    const Expected<Text> text = DecodeUtf8(fix);
    const auto refused = [&](const std::string& why) {
      return Fail(ErrorKind::kUsage, "--fix: '" + fix + "' " + why);
    };
    if (!text) return Fail(ErrorKind::kUsage, "--fix: not valid UTF-8");
    if (equals == std::string::npos || equals == 0 || equals + 1 == fix.size()) {
      return refused("is not SYMBOL=LETTER (the symbol as --symbols reads it: " + FormWords(form) +
                     "; '=', a letter)");
    }
    const Text symbol = DecodeUtf8(fix.substr(0, equals)).value_or(Text{});
    if (HasSpace(symbol) || (form == attack::SymbolForm::kChars && symbol.size() != 1)) {
      return refused("is not SYMBOL=LETTER: the symbol is " + FormWords(form));
    }
    const std::optional<int> letter = LetterNamed(model, fix.substr(equals + 1));
    if (!letter) return refused("names no letter of the language (" + LetterWanted(model) + ")");
    parsed.push_back({EncodeUtf8(symbol), *letter});
  }
  return parsed;
}

// A symbol in double quotes, '"' and '\' escaped: a token may hold either.
std::string Quoted(const std::string& symbol) {
  std::string quoted = "\"";
  for (const char c : symbol) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The letter as the output writes it: upper case, the space as ' '; a null
// as nothing.
std::string LetterText(const attack::LetterModel& model, int letter) {
  if (letter == kNullLetter) return {};
  return EncodeUtf8(TextView(&model.letters[static_cast<std::size_t>(letter)], 1));
}

// The letter as --fix, the mapping, the key and its table name it.
std::string LetterName(const attack::LetterModel& model, int letter) {
  if (letter == kNullLetter) return std::string(kNullName);
  return model.letters[static_cast<std::size_t>(letter)] == U' ' ? kSpaceName
                                                                 : LetterText(model, letter);
}

class SymbolTextForm final : public AttackForm {
 public:
  SymbolTextForm(const AttackCommandOptions& options, attack::SymbolSyntax syntax,
                 attack::PlainForm plain, Text crib, attack::ModelCatalogue catalogue,
                 attack::LetterModel model, std::optional<attack::LetterModel> spaced)
      : options_(options),
        syntax_(std::move(syntax)),
        plain_(plain),
        crib_(std::move(crib)),
        catalogue_(std::move(catalogue)),
        model_(std::move(model)),
        spaced_(std::move(spaced)) {
    for (std::size_t l = 0; l < model_.LetterCount(); ++l) {
      plain_names_.push_back(LetterName(model_, static_cast<int>(l)));
    }
    for (const char32_t c : crib_) {
      // A plaintext of letters alone has no spaces: "Dear Anna" is
      // DEARANNA there, with nothing to warn of.
      if (attack::LetterIndex(model_, c) < 0 && c != U' ') crib_in_letters_ = false;
    }
  }

  Expected<void> ParseFixes() {
    Expected<std::vector<LetterFix>> fixes = ParseLetterFixes(options_.fixes, syntax_.form, model_);
    if (!fixes) return tl::unexpected(fixes.error());
    fixes_ = std::move(*fixes);
    return {};
  }

  std::unique_ptr<attack::CipherReader> Reader() const override {
    return std::make_unique<attack::SymbolTextReader>(syntax_);
  }

  std::string DescribeFault(const attack::CipherReading& reading,
                            const std::string& name) const override {
    const std::string line = name + ", line " + std::to_string(reading.line) + ": ";
    switch (reading.fault) {
      case attack::ReadFault::kInvalidUtf8:
        return line + "not valid UTF-8 at byte offset " + std::to_string(reading.byte_offset);
      case attack::ReadFault::kTooManySymbols:
        return line + "more than " + std::to_string(attack::kMostSymbols) +
               " distinct symbols (or " + std::to_string(attack::kMostSymbolBytes >> 20) +
               " MiB of them): more than a cipher holds";
      case attack::ReadFault::kSymbolTooLong:
        return line + "a token of more than " + std::to_string(attack::kLongestSymbol) +
               " bytes at byte offset " + std::to_string(reading.byte_offset) +
               ": not a symbol of a cipher";
      case attack::ReadFault::kNotDigit:
        return line + "not a digit at byte offset " + std::to_string(reading.byte_offset) +
               ": --symbols digits:" + std::to_string(syntax_.width) +
               " reads digits alone (and white space between them)";
      case attack::ReadFault::kMixedLengths:
        return line + CountOf(reading.count, "digit", "digits") + ", not whole groups of " +
               std::to_string(syntax_.width) + " (a group stands within a line)";
      case attack::ReadFault::kNoSymbol:
        return "no symbol to read: the input holds nothing but white space";
      case attack::ReadFault::kNone:
        break;
    }
    return line;
  }

  Expected<void> Settle(const attack::Cipher& cipher, const GivenKeys& keys,
                        attack::SearchSettings& settings, std::size_t& passed_over) const override {
    std::vector<int> letter_of(cipher.symbols.size(), -2);  // -2: not held
    const auto number_of = [&](const std::string& symbol) -> std::optional<std::uint32_t> {
      const auto found = std::find(cipher.symbols.begin(), cipher.symbols.end(), symbol);
      if (found == cipher.symbols.end()) return std::nullopt;
      return static_cast<std::uint32_t>(found - cipher.symbols.begin());
    };
    const auto hold = [&](std::uint32_t number, int letter, const std::string& from) {
      if (letter_of[number] == letter) return Expected<void>{};
      if (letter_of[number] != -2) {
        return Expected<void>(Fail(
            ErrorKind::kUsage,
            from + ": symbol " + Quoted(cipher.symbols[number]) + " is fixed on two letters, " +
                LetterName(model_, letter_of[number]) + " and " + LetterName(model_, letter)));
      }
      letter_of[number] = letter;
      if (letter == kNullLetter) {
        settings.nulls.push_back(number);
      } else {
        settings.fixed.emplace_back(number, letter);
      }
      return Expected<void>{};
    };
    const int space = attack::LetterIndex(model_, U' ');
    if (!options_.divider.empty()) {
      // The divider is the space, and only it: the search gives the space
      // to no other symbol.
      const std::string divider =
          options_.divider == kSpaceName ? std::string(attack::kDividerSymbol) : options_.divider;
      if (const std::optional<std::uint32_t> number = number_of(divider)) {
        if (Expected<void> held = hold(*number, space, "--divider"); !held) return held;
      } else if (options_.divider != kSpaceName) {
        return Fail(ErrorKind::kUsage, "--divider: the text holds no symbol " + Quoted(divider));
      }
      settings.space_held = true;
    }
    for (const LetterFix& fix : fixes_) {
      const std::optional<std::uint32_t> number = number_of(fix.symbol);
      if (!number) {
        return Fail(ErrorKind::kUsage, "--fix: the text holds no symbol " + Quoted(fix.symbol));
      }
      if (Expected<void> held = hold(*number, fix.letter, "--fix"); !held) return held;
    }
    const auto letter_of_entry = [&](const KeyEntry& entry,
                                     const std::string& from) -> Expected<int> {
      const std::optional<int> letter = LetterNamed(model_, entry.plain);
      if (!letter) {
        return Fail(ErrorKind::kUsage, from + ": '" + entry.plain +
                                           "' names no letter of the language (" +
                                           LetterWanted(model_) + ")");
      }
      return *letter;
    };
    for (const KeyEntry& entry : keys.held) {
      const Expected<int> letter = letter_of_entry(entry, "--fix-from");
      if (!letter) return tl::unexpected(letter.error());
      const std::optional<std::uint32_t> number = number_of(entry.symbol);
      if (!number) {
        ++passed_over;
        continue;
      }
      if (Expected<void> held = hold(*number, *letter, "--fix-from"); !held) return held;
    }
    if (!keys.start.empty()) {
      settings.start.assign(cipher.symbols.size(), -1);
      for (const KeyEntry& entry : keys.start) {
        const Expected<int> letter = letter_of_entry(entry, "--start");
        if (!letter) return tl::unexpected(letter.error());
        const std::optional<std::uint32_t> number = number_of(entry.symbol);
        if (!number) {
          ++passed_over;
          continue;
        }
        // A null is where the search would begin anyway: read as something.
        if (*letter >= 0) settings.start[*number] = *letter;
      }
    }
    for (const char32_t c : crib_) {
      const int letter = attack::LetterIndex(model_, c);
      if (letter >= 0) settings.crib.push_back(letter);
    }
    if (options_.crib_at > 0) settings.crib_at = options_.crib_at - 1;
    settings.most_nulls = static_cast<unsigned>(options_.nulls);
    return {};
  }

  Expected<attack::AttackOutcome> Attack(const attack::Cipher& cipher,
                                         const attack::SearchSettings& settings) const override {
    return attack::RunAttack(cipher, model_, settings);
  }

  std::uint64_t PlannedMoves(const attack::Cipher& cipher,
                             const attack::SearchSettings& settings) const override {
    return attack::PlannedMoves(cipher, model_, settings);
  }

  attack::ReadingEvidence Score(const attack::Cipher& cipher,
                                const std::vector<int>& reading) const override {
    return attack::ScoreReading(cipher, model_, reading);
  }

  const std::vector<std::string>& PlainNames() const override { return plain_names_; }

  std::string Preview(const attack::Cipher& cipher, const std::vector<int>& reading,
                      std::size_t characters) const override {
    std::string line;
    std::size_t written = 0;
    if (cipher.stretches.empty()) return line;
    for (const std::uint32_t symbol : cipher.stretches[0]) {
      if (written >= characters) break;
      if (symbol >= reading.size() || reading[symbol] < 0) continue;
      line += LetterText(model_, reading[symbol]);
      ++written;
    }
    return line;
  }

  // "symbol -> LETTER count" lines, by letter and then by falling count,
  // written in pieces: a cipher may have a million symbols. Nulls last.
  void WriteMapping(const attack::Cipher& cipher, const std::vector<int>& reading,
                    ByteSink& sink) const override {
    std::vector<std::uint32_t> order(cipher.symbols.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto rank = [&](std::uint32_t s) {
      return reading[s] == kNullLetter ? INT32_MAX : reading[s];
    };
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (rank(a) != rank(b)) return rank(a) < rank(b);
      return cipher.counts[a] > cipher.counts[b];
    });
    std::string out =
        "# homofon-cli attack: how each symbol was read (\"symbol\" -> letter occurrences); a "
        "guess\n";
    for (const std::uint32_t symbol : order) {
      out += Quoted(cipher.symbols[symbol]) + " -> " + LetterName(model_, reading[symbol]) + " " +
             std::to_string(cipher.counts[symbol]) + "\n";
      if (out.size() >= (std::size_t{1} << 16)) {
        sink.Write(out);
        out.clear();
      }
    }
    sink.Write(out);
  }

  // Each line of the text as a line of the letters of its symbols (with
  // --spaced, its words apart). The text was read once already, so a symbol
  // the reading did not see means that it changed since.
  class LetterWriter final : public Writer {
   public:
    LetterWriter(const attack::SymbolSyntax& syntax, const std::vector<std::string>& symbols,
                 std::vector<std::string> written, ByteSink& sink,
                 const attack::LetterModel* spaced)
        : spacing_(spaced ? std::make_unique<attack::SpacingSink>(*spaced, sink) : nullptr),
          writer_(syntax, symbols, std::move(written),
                  spacing_ ? static_cast<ByteSink&>(*spacing_) : sink) {}
    void BeginInput() override { writer_.BeginInput(); }
    bool Feed(std::string_view piece) override { return writer_.Feed(piece); }
    bool EndInput() override { return writer_.EndInput(); }
    std::uint64_t FaultLine() const override { return writer_.FaultLine(); }
    void Finish() override {
      if (spacing_) spacing_->Finish();
    }

   private:
    std::unique_ptr<attack::SpacingSink> spacing_;
    attack::SymbolTextWriter writer_;
  };

  std::unique_ptr<Writer> ReadingWriter(const attack::Cipher& cipher,
                                        const std::vector<int>& reading,
                                        ByteSink& sink) const override {
    std::vector<std::string> written(cipher.symbols.size());
    for (std::size_t s = 0; s < written.size(); ++s) written[s] = LetterText(model_, reading[s]);
    return std::make_unique<LetterWriter>(syntax_, cipher.symbols, std::move(written), sink,
                                          spaced_ ? &*spaced_ : nullptr);
  }

  std::vector<std::string> CribWarnings(const attack::Cipher& cipher,
                                        const attack::SearchSettings& settings,
                                        const attack::AttackOutcome& outcome) const override {
    std::vector<std::string> warnings;
    if (!crib_in_letters_) {
      warnings.push_back(
          "attack: --crib has characters that are not letters of the language; they were left "
          "out");
    }
    if (!outcome.search.crib_placed) {
      std::size_t letters = 0;
      for (const char32_t c : crib_) letters += attack::LetterIndex(model_, c) >= 0;
      warnings.push_back(
          letters > cipher.total ? "attack: the crib is longer than the text, so it was not used"
          : settings.crib_at
              ? "attack: the crib does not fit at letter " + std::to_string(*settings.crib_at + 1) +
                    " (a symbol there would be two letters, or one held on another), so it was "
                    "not used"
              : "attack: the crib fits nowhere in the text, so it was not used");
    }
    return warnings;
  }

  ReportNouns Nouns() const override {
    return {"distinct symbol", "distinct symbols", "symbol", "symbols", "letter"};
  }

  std::string LanguageName() const override { return model_.language.name; }

  std::string FormHint(const attack::Cipher& cipher) const override {
    const auto all_digits = [&] {
      return std::all_of(cipher.symbols.begin(), cipher.symbols.end(),
                         [](const std::string& symbol) { return AllDigits(symbol); });
    };
    const bool single_digits =
        all_digits() && std::all_of(cipher.symbols.begin(), cipher.symbols.end(),
                                    [](const std::string& symbol) { return symbol.size() == 1; });
    if (single_digits && syntax_.form != attack::SymbolForm::kWords) {
      return "its symbols are digits alone: a cipher written in numbers reads with --symbols "
             "words (numbers apart) or --symbols digits:2 (two digits each, written together)";
    }
    // As many symbols as places: every token its own, as a text whose
    // symbols stand together would read as words, or numbers read in
    // groups too wide.
    if (cipher.total >= kFewestForOwnSymbols && cipher.symbols.size() * 10 >= cipher.total * 9) {
      switch (syntax_.form) {
        case attack::SymbolForm::kWords:
          return all_digits()
                     ? "nearly every token is a symbol of its own: numbers written together "
                       "read with --symbols digits:2 (or digits:3)"
                     : "nearly every token is a symbol of its own: symbols written together "
                       "read with --symbols chars";
        case attack::SymbolForm::kDigits:
          if (syntax_.width > 1) {
            return "nearly every group is a symbol of its own: try narrower groups, "
                   "--symbols digits:" +
                   std::to_string(syntax_.width - 1);
          }
          break;
        case attack::SymbolForm::kChars:
          break;
      }
    }
    return {};
  }

  std::vector<Cause> Causes(const attack::Cipher& cipher, const attack::SearchSettings& settings,
                            const attack::AttackOutcome& outcome,
                            std::chrono::steady_clock::duration searched) const override {
    // Read again quickly another way, within half the attack's own time (a
    // second at the least, ten at the most: a hint is not worth more than
    // the reading); one that reads likely right names the cause. Letters go
    // to another model by what they are.
    // The other languages share that time.
    const std::vector<const attack::InstalledModel*> others =
        OtherLanguages(catalogue_, attack::LetterModelKind(plain_), model_.language.code);
    const auto budget = std::max(
        std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(searched / 2),
                   std::chrono::milliseconds(1000), std::chrono::milliseconds(10'000)) /
            static_cast<long>(std::max<std::size_t>(others.size(), 1)),
        std::chrono::milliseconds(300));
    const auto reads_right = [&cipher, &settings, budget, this](const attack::LetterModel& other,
                                                                bool with_crib,
                                                                unsigned most_nulls) {
      attack::SearchSettings quick = settings;
      quick.most_nulls = most_nulls;
      quick.effort = {attack::EffortLevel::kQuick, budget, false};
      quick.moves_done = nullptr;
      quick.on_better = {};
      quick.readings = 1;
      quick.start.clear();
      const auto moved = [&](int letter) {
        return attack::LetterIndex(other, model_.letters[static_cast<std::size_t>(letter)]);
      };
      quick.crib.clear();
      for (const int letter : with_crib ? settings.crib : std::vector<int>{}) {
        if (moved(letter) >= 0) quick.crib.push_back(moved(letter));
      }
      quick.fixed.clear();
      for (const auto& [symbol, letter] : settings.fixed) {
        if (moved(letter) >= 0) quick.fixed.emplace_back(symbol, moved(letter));
      }
      const Expected<attack::AttackOutcome> again = attack::RunAttack(cipher, other, quick);
      return again && again->verdict.confidence == attack::Confidence::kLikelyRight;
    };
    std::vector<Cause> causes;
    if (!settings.crib.empty() && outcome.search.crib_placed) {
      causes.push_back(
          {"without the crib it reads as real text: the crib may not stand in the "
           "text as given",
           [this, reads_right, &settings] {
             return reads_right(model_, false, settings.most_nulls);
           }});
    }
    for (const attack::InstalledModel* other : others) {
      causes.push_back({"it reads as " + other->head.language.name + ": try --language " +
                            other->head.language.code,
                        [other, reads_right, &settings, this] {
                          const Expected<attack::LetterModel> model =
                              attack::LoadLetterModel(other->file, plain_);
                          return model && reads_right(*model, true, settings.most_nulls);
                        }});
    }
    if (settings.most_nulls == 0) {
      // A symbol that stands for no letter breaks the words round it, as
      // names and odd spacing do.
      causes.push_back({"read with some symbols as nulls it reads as real text: try --nulls 3",
                        [this, reads_right] { return reads_right(model_, true, 3); }});
    }
    return causes;
  }

 private:
  const AttackCommandOptions& options_;
  attack::SymbolSyntax syntax_;
  attack::PlainForm plain_;
  Text crib_;
  attack::ModelCatalogue catalogue_;
  attack::LetterModel model_;
  std::optional<attack::LetterModel> spaced_;
  std::vector<std::string> plain_names_;
  std::vector<LetterFix> fixes_;
  bool crib_in_letters_ = true;
};

// The syntax --symbols and --separator give: "chars", "words", "digits:N".
Expected<attack::SymbolSyntax> SyntaxOf(const AttackCommandOptions& options) {
  attack::SymbolSyntax syntax;
  const std::string& symbols = options.symbols;
  if (symbols == "chars") {
    syntax.form = attack::SymbolForm::kChars;
  } else if (symbols == "words") {
    syntax.form = attack::SymbolForm::kWords;
  } else {
    syntax.form = attack::SymbolForm::kDigits;
    const std::string_view width = std::string_view(symbols).substr(7);  // after "digits:"
    unsigned value = 0;
    const auto [end, error] = std::from_chars(width.data(), width.data() + width.size(), value);
    if (error != std::errc() || end != width.data() + width.size() || value < 1 ||
        value > attack::kLongestSymbol || width.empty() || width[0] == '+') {
      return Fail(ErrorKind::kUsage, "--symbols: '" + symbols +
                                         "': digits:N takes groups of N digits, N a whole number "
                                         "from 1 to " +
                                         std::to_string(attack::kLongestSymbol));
    }
    syntax.width = value;
  }
  if (options.separator) {
    if (syntax.form != attack::SymbolForm::kWords) {
      return Fail(ErrorKind::kUsage,
                  "--separator is for --symbols words, whose tokens it separates");
    }
    const Expected<Text> separators = DecodeUtf8(*options.separator);
    if (!separators) return Fail(ErrorKind::kUsage, "--separator: not valid UTF-8");
    syntax.separators.assign(separators->begin(), separators->end());
  } else if (syntax.form == attack::SymbolForm::kWords) {
    syntax.separators = U",;";
  }
  syntax.divided = options.divider == kSpaceName;
  return syntax;
}

}  // namespace

Expected<std::unique_ptr<AttackForm>> MakeSymbolTextForm(const AttackCommandOptions& options) {
  if (!options.alphabet.empty()) {
    return Fail(ErrorKind::kUsage, "--alphabet is for --symbols groups: a cipher of " +
                                       options.symbols +
                                       " reads as the language's letters (see --plain)");
  }
  Expected<attack::SymbolSyntax> syntax = SyntaxOf(options);
  if (!syntax) return tl::unexpected(syntax.error());
  if (!options.divider.empty()) {
    if (options.plain == "letters") {
      return Fail(ErrorKind::kUsage,
                  "--divider reads words with the space between them: it goes with --plain "
                  "letters+space (which it takes when --plain is not given), not letters");
    }
    const Expected<Text> divider = DecodeUtf8(options.divider);
    if (!divider) return Fail(ErrorKind::kUsage, "--divider: not valid UTF-8");
    if (HasSpace(*divider) || (syntax->form == attack::SymbolForm::kChars && divider->size() != 1 &&
                               options.divider != kSpaceName)) {
      return Fail(ErrorKind::kUsage, "--divider: '" + options.divider +
                                         "' is neither 'space' nor a symbol as --symbols reads "
                                         "it (" +
                                         FormWords(syntax->form) + ")");
    }
  }
  attack::PlainForm plain = options.plain == "letters+space" || !options.divider.empty()
                                ? attack::PlainForm::kLettersAndSpace
                                : attack::PlainForm::kLetters;
  Expected<Text> crib = DecodeUtf8(options.crib);
  if (!crib) return Fail(ErrorKind::kUsage, "--crib: not valid UTF-8");
  // A language is whatever model of it is installed; a model named without
  // --plain (or --divider) says the plain form itself.
  attack::ModelCatalogue catalogue = attack::FindModels(ModelFolders());
  const Expected<attack::InstalledModel> chosen =
      ChooseModel(catalogue, attack::LetterModelKind(plain),
                  options.plain.empty() && options.divider.empty(), options.language,
                  options.model);
  if (!chosen) return tl::unexpected(chosen.error());
  if (chosen->head.kind == attack::ModelKind::kLettersAndSpace) {
    plain = attack::PlainForm::kLettersAndSpace;
  }
  if (options.spaced && plain == attack::PlainForm::kLettersAndSpace) {
    return Fail(ErrorKind::kUsage,
                "--spaced is for a plaintext of letters alone: with letters+space (or a "
                "--divider) the reading has its spaces already");
  }
  Expected<attack::LetterModel> model = attack::LoadLetterModel(chosen->file, plain);
  if (!model) return tl::unexpected(ModelReadError(model.error(), options.model));
  // The words of --spaced come from the letters+space model of the same
  // language, installed.
  std::optional<attack::LetterModel> spaced;
  if (options.spaced) {
    const Expected<attack::InstalledModel> with_space = ChooseModel(
        catalogue, attack::ModelKind::kLettersAndSpace, false, model->language.code, "");
    if (!with_space) return tl::unexpected(with_space.error());
    Expected<attack::LetterModel> loaded =
        attack::LoadLetterModel(with_space->file, attack::PlainForm::kLettersAndSpace);
    if (!loaded) return tl::unexpected(ModelReadError(loaded.error(), ""));
    spaced = std::move(*loaded);
  }
  auto made = std::make_unique<SymbolTextForm>(options, std::move(*syntax), plain,
                                               std::move(*crib), std::move(catalogue),
                                               std::move(*model), std::move(spaced));
  if (Expected<void> fixes = made->ParseFixes(); !fixes) return tl::unexpected(fixes.error());
  return made;
}

}  // namespace homofon::cli
