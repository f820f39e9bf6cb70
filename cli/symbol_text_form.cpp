// SPDX-License-Identifier: GPL-3.0-or-later
// homofon-cli attack's part for ciphers of free homophones: symbols written
// as characters or as words, each read as one letter of the language.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "attack/input/symbol_text_reader.h"
#include "attack/input/symbol_text_writer.h"
#include "attack/model/model_file.h"
#include "cli/attack_form.h"
#include "core/platform/program_directory.h"
#include "core/text/text.h"
#include "core/text/utf8_path.h"

namespace homofon::cli {

namespace {

// How --fix, the mapping and the output name the space of letters+space.
constexpr const char* kSpaceName = "space";

struct LetterFix {
  std::string symbol;
  int letter = -1;
};

bool HasSpace(const Text& text) {
  return std::any_of(text.begin(), text.end(), [](char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\u00A0' ||
           c == U'\u3000' || (c >= U'\u2000' && c <= U'\u200A');
  });
}

// --fix SYMBOL=LETTER: a letter is never '=', so the symbol is all before the
// last '=' and may hold '=' itself. A letter of the model, case folded, or
// "space" (or " ") for the space of letters+space.
Expected<std::vector<LetterFix>> ParseLetterFixes(const std::vector<std::string>& fixes,
                                                  attack::SymbolForm form,
                                                  const attack::LetterModel& model) {
  std::vector<LetterFix> parsed;
  for (const std::string& fix : fixes) {
    const std::size_t equals = fix.rfind('=');
    const Expected<Text> text = DecodeUtf8(fix);
    const std::string form_words =
        form == attack::SymbolForm::kChars ? "one character" : "a token without spaces";
    const auto refused = [&](const std::string& why) {
      return Fail(ErrorKind::kUsage, "--fix: '" + fix + "' " + why);
    };
    if (!text) return Fail(ErrorKind::kUsage, "--fix: not valid UTF-8");
    if (equals == std::string::npos || equals == 0 || equals + 1 == fix.size()) {
      return refused("is not SYMBOL=LETTER (the symbol as --symbols reads it: " + form_words +
                     "; '=', a letter)");
    }
    const Text symbol = DecodeUtf8(fix.substr(0, equals)).value_or(Text{});
    const Text letter = DecodeUtf8(fix.substr(equals + 1)).value_or(Text{});
    if (HasSpace(symbol) || (form == attack::SymbolForm::kChars && symbol.size() != 1)) {
      return refused("is not SYMBOL=LETTER: the symbol is " + form_words);
    }
    int number = -1;
    if (letter.size() == 1) {
      number = attack::LetterIndex(model, letter[0]);
    } else if (EncodeUtf8(letter) == kSpaceName) {
      number = attack::LetterIndex(model, U' ');
    }
    if (number < 0) {
      return refused("names no letter of the language (one letter, either case" +
                     std::string(model.plain == attack::PlainForm::kLettersAndSpace
                                     ? ", or 'space' for the space)"
                                     : "; 'space' only with --plain letters+space)"));
    }
    parsed.push_back({EncodeUtf8(symbol), number});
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

class SymbolTextForm final : public AttackForm {
 public:
  SymbolTextForm(const AttackCommandOptions& options, attack::SymbolForm form,
                 attack::PlainForm plain, Text crib, attack::LetterModel model)
      : options_(options), form_(form), plain_(plain), crib_(std::move(crib)),
        model_(std::move(model)) {}

  Expected<void> ParseFixes() {
    Expected<std::vector<LetterFix>> fixes = ParseLetterFixes(options_.fixes, form_, model_);
    if (!fixes) return tl::unexpected(fixes.error());
    fixes_ = std::move(*fixes);
    return {};
  }

  std::unique_ptr<attack::CipherReader> Reader() const override {
    return std::make_unique<attack::SymbolTextReader>(form_);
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
      case attack::ReadFault::kNoSymbol:
        return "no symbol to read: the input holds nothing but white space";
      case attack::ReadFault::kMixedLengths:
      case attack::ReadFault::kNone:
        break;
    }
    return line;
  }

  Expected<void> Settle(const attack::Cipher& cipher, attack::SearchSettings& settings) override {
    std::vector<int> letter_of(cipher.symbols.size(), -1);
    for (const LetterFix& fix : fixes_) {
      const auto found = std::find(cipher.symbols.begin(), cipher.symbols.end(), fix.symbol);
      if (found == cipher.symbols.end()) {
        return Fail(ErrorKind::kUsage, "--fix: the text holds no symbol " + Quoted(fix.symbol));
      }
      const auto number = static_cast<std::uint32_t>(found - cipher.symbols.begin());
      if (letter_of[number] == fix.letter) continue;
      if (letter_of[number] >= 0) {
        return Fail(ErrorKind::kUsage, "--fix: symbol " + Quoted(fix.symbol) +
                                           " is fixed on two letters, " +
                                           LetterName(model_, letter_of[number]) + " and " +
                                           LetterName(model_, fix.letter));
      }
      letter_of[number] = fix.letter;
      settings.fixed.emplace_back(number, fix.letter);
    }
    for (const char32_t c : crib_) {
      const int letter = attack::LetterIndex(model_, c);
      if (letter < 0) {
        // A plaintext of letters alone has no spaces: "Dear Anna" is
        // DEARANNA there, with nothing to warn of.
        if (c != U' ') crib_in_letters_ = false;
        continue;
      }
      settings.crib.push_back(letter);
    }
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

  // "symbol -> LETTER count" lines, by letter and then by falling count,
  // written in pieces: a cipher may have a million symbols.
  void WriteMapping(const attack::Cipher& cipher, const std::vector<int>& reading,
                    ByteSink& sink) const override {
    std::vector<std::uint32_t> order(cipher.symbols.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (reading[a] != reading[b]) return reading[a] < reading[b];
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

  // Each line of the text as a line of the letters of its symbols. The text
  // was read once already, so a symbol the reading did not see means that
  // it changed since.
  class LetterWriter final : public Writer {
   public:
    LetterWriter(attack::SymbolForm form, const std::vector<std::string>& symbols,
                 std::vector<std::string> written, ByteSink& sink)
        : writer_(form, symbols, std::move(written), sink) {}
    void BeginInput() override { writer_.BeginInput(); }
    bool Feed(std::string_view piece) override { return writer_.Feed(piece); }
    bool EndInput() override { return writer_.EndInput(); }
    std::uint64_t FaultLine() const override { return writer_.FaultLine(); }

   private:
    attack::SymbolTextWriter writer_;
  };

  std::unique_ptr<Writer> ReadingWriter(const attack::Cipher& cipher,
                                        const std::vector<int>& reading,
                                        ByteSink& sink) const override {
    std::vector<std::string> written(cipher.symbols.size());
    for (std::size_t s = 0; s < written.size(); ++s) written[s] = LetterText(model_, reading[s]);
    return std::make_unique<LetterWriter>(form_, cipher.symbols, std::move(written), sink);
  }

  std::vector<std::string> CribWarnings(const attack::Cipher& cipher,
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
      warnings.push_back(letters > cipher.total
                             ? "attack: the crib is longer than the text, so it was not used"
                             : "attack: the crib fits nowhere in the text, so it was not used");
    }
    return warnings;
  }

  ReportNouns Nouns() const override {
    return {"distinct symbol", "distinct symbols", "symbol", "symbols", "letter"};
  }

  std::string LanguageName() const override {
    return std::string(attack::LanguageName(options_.language));
  }

  std::vector<Cause> Causes(const attack::Cipher& cipher, const attack::SearchSettings& settings,
                            const attack::AttackOutcome& outcome,
                            std::chrono::steady_clock::duration searched) const override {
    // Read again quickly another way, within half the attack's own time (a
    // second at the least, ten at the most: a hint is not worth more than
    // the reading); one that reads likely right names the cause. Letters go
    // to another model by what they are.
    const auto budget = std::clamp(
        std::chrono::duration_cast<std::chrono::milliseconds>(searched / 2),
        std::chrono::milliseconds(1000), std::chrono::milliseconds(10'000));
    const auto reads_right = [&cipher, &settings, budget, this](const attack::LetterModel& other,
                                                                bool with_crib) {
      attack::SearchSettings quick = settings;
      quick.effort = {attack::EffortLevel::kQuick, budget};
      quick.moves_done = nullptr;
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
    const bool digits =
        std::all_of(cipher.symbols.begin(), cipher.symbols.end(), [](const std::string& symbol) {
          return symbol.size() == 1 && symbol[0] >= '0' && symbol[0] <= '9';
        });
    if (form_ == attack::SymbolForm::kChars && digits) {
      causes.push_back({"its symbols are digits alone: a cipher written in numbers reads with "
                        "--symbols words",
                        [] { return true; }});
    }
    if (!settings.crib.empty() && outcome.search.crib_placed) {
      causes.push_back({"without the crib it reads as real text: the crib may not stand in the "
                        "text as given",
                        [this, reads_right] { return reads_right(model_, false); }});
    }
    for (const std::string& other : OtherLanguages(options_.language)) {
      causes.push_back(
          {"it reads as " + std::string(attack::LanguageName(other)) + ": try --language " + other,
           [other, reads_right, this] {
             const Expected<attack::LetterModel> model = attack::LoadLetterModel(
                 ProgramDirectory() / PathFromUtf8(attack::LetterModelFileName(other, plain_)),
                 other, plain_);
             return model && reads_right(*model, true);
           }});
    }
    return causes;
  }

 private:
  // The letter as the output writes it: upper case, the space as ' '.
  static std::string LetterText(const attack::LetterModel& model, int letter) {
    return EncodeUtf8(TextView(&model.letters[static_cast<std::size_t>(letter)], 1));
  }
  // The letter as --fix and the mapping name it.
  static std::string LetterName(const attack::LetterModel& model, int letter) {
    return model.letters[static_cast<std::size_t>(letter)] == U' ' ? kSpaceName
                                                                   : LetterText(model, letter);
  }

  const AttackCommandOptions& options_;
  attack::SymbolForm form_;
  attack::PlainForm plain_;
  Text crib_;
  attack::LetterModel model_;
  std::vector<LetterFix> fixes_;
  bool crib_in_letters_ = true;
};

}  // namespace

Expected<std::unique_ptr<AttackForm>> MakeSymbolTextForm(const AttackCommandOptions& options) {
  if (!options.alphabet.empty()) {
    return Fail(ErrorKind::kUsage, "--alphabet is for --symbols groups: a cipher of " +
                                       options.symbols +
                                       " reads as the language's letters (see --plain)");
  }
  const attack::SymbolForm form =
      options.symbols == "chars" ? attack::SymbolForm::kChars : attack::SymbolForm::kWords;
  const attack::PlainForm plain = options.plain == "letters+space"
                                      ? attack::PlainForm::kLettersAndSpace
                                      : attack::PlainForm::kLetters;
  Expected<Text> crib = DecodeUtf8(options.crib);
  if (!crib) return Fail(ErrorKind::kUsage, "--crib: not valid UTF-8");
  // The model lives beside the program, as the key does.
  Expected<attack::LetterModel> model = attack::LoadLetterModel(
      ProgramDirectory() / PathFromUtf8(attack::LetterModelFileName(options.language, plain)),
      options.language, plain);
  if (!model) return tl::unexpected(model.error());
  auto made =
      std::make_unique<SymbolTextForm>(options, form, plain, std::move(*crib), std::move(*model));
  if (Expected<void> fixes = made->ParseFixes(); !fixes) return tl::unexpected(fixes.error());
  return made;
}

}  // namespace homofon::cli
