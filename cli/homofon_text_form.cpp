// SPDX-License-Identifier: GPL-3.0-or-later
// homofon-cli attack's part for Homofon text: groups of three characters, a
// code each, read as the symbols of a key's alphabet, three codes a symbol.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "attack/input/homofon_text_reader.h"
#include "attack/model/model_catalogue.h"
#include "attack/model/model_file.h"
#include "cli/attack_form.h"
#include "cli/key_material.h"
#include "core/cipher/stream_decoder.h"
#include "core/key/key_text.h"

namespace homofon::cli {

namespace {

// --fix CODE=SYMBOL: a code is three characters, so the fourth is the '='
// and the rest is the symbol, which may be '=' itself.
struct CodeFix {
  Text code;
  Text symbol;
};

// Parsing stops at the first bad entry. Only the shape is checked here: whether the text holds the
// code and the alphabet holds the symbol is left to Settle, which has the cipher at hand.
Expected<std::vector<CodeFix>> ParseCodeFixes(const std::vector<std::string>& fixes) {
  std::vector<CodeFix> parsed;
  for (const std::string& fix : fixes) {
    const Expected<Text> text = DecodeUtf8(fix);
    if (!text) return Fail(ErrorKind::kUsage, "--fix: not valid UTF-8");
    // Counted in decoded characters, not bytes, so a code with accented letters still has its '='
    // at index 3. Five is the least there can be: three for the code, one for '=' and one for the
    // symbol.
    if (text->size() < 5 || (*text)[3] != U'=') {
      return Fail(ErrorKind::kUsage, "--fix: '" + fix +
                                         "' is not CODE=SYMBOL (a code of three characters, "
                                         "'=', a symbol of the alphabet)");
    }
    // "abc==" gives the code "abc" and the symbol "=", since everything after the fourth character
    // is taken, further '=' signs included.
    parsed.push_back({text->substr(0, 3), text->substr(4)});
  }
  return parsed;
}

class HomofonTextForm final : public AttackForm {
 public:
  // The parameters are moved from, so scoring_ must be built from the members model_ and alphabet_
  // and not from `model` and `alphabet`, which have been emptied by then.
  HomofonTextForm(Alphabet alphabet, Text crib, std::uint64_t crib_at, std::vector<CodeFix> fixes,
                  attack::ModelCatalogue catalogue, attack::LanguageModel model)
      : alphabet_(std::move(alphabet)),
        crib_(std::move(crib)),
        crib_at_(crib_at),
        fixes_(std::move(fixes)),
        catalogue_(std::move(catalogue)),
        model_(std::move(model)),
        scoring_(model_, alphabet_) {
    // Alphabet rows count from 1, but a reading numbers them from 0: name 0 is row 1. The same
    // shift by one is made wherever a row meets a reading or the search settings.
    for (int row = 1; row <= kSymbolRows; ++row) plain_names_.push_back(EncodeUtf8(alphabet_[row]));
    // Only noted here, for CribWarnings to report; crib_ keeps such characters, and Settle leaves
    // them out of what the search is given.
    for (const char32_t c : crib_) {
      if (RowOf(TextView(&c, 1)) == 0) crib_in_alphabet_ = false;
    }
  }

  std::unique_ptr<attack::CipherReader> Reader() const override {
    return std::make_unique<attack::HomofonTextReader>();
  }

  std::string DescribeFault(const attack::CipherReading& reading,
                            const std::string& name) const override {
    const std::string line = name + ", line " + std::to_string(reading.line) + ": ";
    switch (reading.fault) {
      case attack::ReadFault::kInvalidUtf8:
        return line + "not valid UTF-8 at byte offset " + std::to_string(reading.byte_offset);
      case attack::ReadFault::kMixedLengths:
        return line + CountOf(reading.count, "character", "characters") +
               ", not whole groups of three: codes of mixed lengths are not a text of this cipher";
      case attack::ReadFault::kTooManySymbols:
        return line +
               "more than 282 distinct codes: not a text of this cipher, whose keys have 282";
      // No line is named, because the fault is of the whole text: it nowhere has three characters
      // to make a code.
      case attack::ReadFault::kNoSymbol:
        return "no complete group of three characters to read";
      case attack::ReadFault::kSymbolTooLong:
      case attack::ReadFault::kNotDigit:
      case attack::ReadFault::kNone:
        break;
    }
    return line;
  }

  // Turns what was asked in characters into the numbers the search works with: a code becomes its
  // index in cipher.symbols, a symbol its row less one. Fixed codes and crib are appended to
  // `settings`, so it should come without any of this form's. After an error `settings` may be
  // partly filled and is not to be used.
  Expected<void> Settle(const attack::Cipher& cipher, const GivenKeys& keys,
                        attack::SearchSettings& settings, std::size_t& passed_over) const override {
    // 0 stands for "not fixed yet", which is free to mean that because rows start at 1. The vector
    // below has one element more than there are rows for the same reason, so that a row is its own
    // index.
    std::vector<int> row_of_code(cipher.symbols.size(), 0);
    std::vector<int> codes_on_row(kSymbolRows + 1, 0);
    // A code held on a row, as --fix and --fix-from hold it; `from` names
    // where it was asked, for the message.
    const auto hold = [&](const std::string& code, const std::string& symbol,
                          const std::string& from, bool from_key) -> Expected<void> {
      const auto found = std::find(cipher.symbols.begin(), cipher.symbols.end(), code);
      if (found == cipher.symbols.end()) {
        // A key may well list codes that this text never uses, so those are counted and skipped. A
        // code typed after --fix is meant for this text, and its absence is an error.
        if (from_key) {
          ++passed_over;
          return {};
        }
        return Fail(ErrorKind::kUsage, from + ": the text holds no code '" + code + "'");
      }
      const int row = RowOf(DecodeUtf8(symbol).value_or(Text{}));
      if (row == 0) {
        return Fail(ErrorKind::kUsage, from + ": '" + symbol + "' is not a symbol of the alphabet");
      }
      const auto number = static_cast<std::uint32_t>(found - cipher.symbols.begin());
      // The same pair asked twice, say by --fix and again by --fix-from, is accepted and must
      // return before the count below, or one code would take up two of its symbol's three places.
      if (row_of_code[number] == row) return {};
      if (row_of_code[number] != 0) {
        return Fail(ErrorKind::kUsage, from + ": code '" + code + "' is fixed on two symbols, '" +
                                           EncodeUtf8(alphabet_[row_of_code[number]]) + "' and '" +
                                           symbol + "'");
      }
      // Counted before it is compared: the third code on a row brings the count to 3 and passes,
      // the fourth makes it 4 and is refused.
      if (++codes_on_row[row] > kCodeColumns) {
        return Fail(ErrorKind::kUsage, from + ": more than three codes fixed on '" + symbol +
                                           "', and a key gives a symbol three");
      }
      row_of_code[number] = row;
      settings.fixed.emplace_back(number, row - 1);
      return {};
    };
    // --fix goes first, so when it disagrees with a key from --fix-from, the message names
    // --fix-from as the place of the conflict.
    for (const CodeFix& fix : fixes_) {
      const std::string code = EncodeUtf8(fix.code);
      const std::string symbol = EncodeUtf8(fix.symbol);
      if (Expected<void> held = hold(code, symbol, "--fix " + code + "=" + symbol, false); !held) {
        return held;
      }
    }
    for (const KeyEntry& entry : keys.held) {
      if (Expected<void> held = hold(entry.symbol, entry.plain, "--fix-from", true); !held) {
        return held;
      }
    }
    if (!keys.start.empty()) {
      // -1 marks a code that the starting key says nothing of. With no starting key the vector is
      // left as it came, instead of being filled with -1.
      settings.start.assign(cipher.symbols.size(), -1);
      for (const KeyEntry& entry : keys.start) {
        const auto found = std::find(cipher.symbols.begin(), cipher.symbols.end(), entry.symbol);
        const int row = RowOf(DecodeUtf8(entry.plain).value_or(Text{}));
        // The symbol is checked before the code is looked for, so a symbol outside the alphabet is
        // refused even for a code that the text does not hold; `hold` asks in the other order.
        if (row == 0) {
          return Fail(ErrorKind::kUsage,
                      "--start: '" + entry.plain + "' is not a symbol of the alphabet");
        }
        if (found == cipher.symbols.end()) {
          ++passed_over;
          continue;
        }
        // A starting key is a suggestion, not a constraint: nothing counts the codes of a symbol
        // here, and if a code is listed twice the later entry wins.
        settings.start[static_cast<std::size_t>(found - cipher.symbols.begin())] = row - 1;
      }
    }
    // Each character is looked up by itself, so an alphabet symbol of several characters is never
    // matched by the crib.
    for (const char32_t c : crib_) {
      const int row = RowOf(TextView(&c, 1));
      if (row != 0) settings.crib.push_back(row - 1);
    }
    // The user counts characters from 1 and the search from 0: 5 becomes 4. CribWarnings adds the
    // one back for its message.
    if (crib_at_ > 0) settings.crib_at = crib_at_ - 1;
    return {};
  }

  Expected<attack::AttackOutcome> Attack(const attack::Cipher& cipher,
                                         const attack::SearchSettings& settings) const override {
    return attack::RunAttack(cipher, model_, alphabet_, settings);
  }

  std::uint64_t PlannedMoves(const attack::Cipher& cipher,
                             const attack::SearchSettings& settings) const override {
    return attack::PlannedMoves(cipher, scoring_, settings);
  }

  attack::ReadingEvidence Score(const attack::Cipher& cipher,
                                const std::vector<int>& reading) const override {
    return attack::ScoreReading(cipher, scoring_, reading);
  }

  const std::vector<std::string>& PlainNames() const override { return plain_names_; }

  // Shows the first stretch only, as one line of at most `characters` characters. The limit is on
  // decoded characters, so the cut never falls inside a UTF-8 sequence.
  std::string Preview(const attack::Cipher& cipher, const std::vector<int>& reading,
                      std::size_t characters) const override {
    Text line;
    for (const std::vector<std::uint32_t>& stretch : cipher.stretches) {
      for (const std::uint32_t code : stretch) {
        if (line.size() >= characters) break;
        if (code == attack::kLineBreak) {
          // A line break shows as a space, but not at the very start or after another space, so
          // empty lines do not widen the preview.
          if (!line.empty() && line.back() != U' ') line += U' ';
          continue;
        }
        const int row = reading[code] + 1;
        // A code without a symbol, -1 in the reading, comes out as row 0 and is skipped.
        if (row < 1 || row > kSymbolRows) continue;
        for (const char32_t c : alphabet_[row]) line += c < U' ' ? U' ' : c;
      }
      break;  // the text's start alone
    }
    // The test in the loop is made before a whole symbol is added, so a symbol of several
    // characters can overshoot: with a limit of 10, a line of 9 and a symbol of 3 give 12, cut
    // back here to 10.
    if (line.size() > characters) line.resize(characters);
    return EncodeUtf8(line);
  }

  // "code -> symbol  count" lines, by row and then by falling count, after a
  // heading that says what they are; build refuses them (no tabs, no rows).
  void WriteMapping(const attack::Cipher& cipher, const std::vector<int>& reading,
                    ByteSink& sink) const override {
    // Code numbers are sorted, not the codes themselves, so that reading, counts and symbols can
    // all still be indexed by them. The sort is stable: codes of one symbol with equal counts stay
    // in the order of cipher.symbols.
    std::vector<std::size_t> order(cipher.symbols.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (reading[a] != reading[b]) return reading[a] < reading[b];
      return cipher.counts[a] > cipher.counts[b];
    });
    std::string out =
        "# homofon-cli attack: how each code was read (code -> \"symbol\" occurrences); "
        "a guess, not a key\n";
    for (const std::size_t code : order) {
      Text symbol;
      for (const char32_t c : alphabet_[reading[code] + 1]) {
        // A quote within the symbol would otherwise look like the one that closes it, and a bare
        // backslash like the start of an escape.
        if (c == U'"' || c == U'\\') symbol += U'\\';
        symbol += c;
      }
      out += cipher.symbols[code] + " -> \"" + EncodeUtf8(EscapeKeyEntry(symbol)) + "\" " +
             std::to_string(cipher.counts[code]) + "\n";
    }
    sink.Write(out);
  }

  // Decode with the key the reading stands for. The text was read once
  // already, so a group that matches no code of the reading, or a line cut
  // short, means that it changed since.
  class DecodingWriter final : public Writer {
   public:
    // The table is the writer's own, but the alphabet and the sink are held by reference: the form
    // that made the writer and the sink must both outlive it.
    DecodingWriter(const Alphabet& alphabet, CodeTable table, ByteSink& sink)
        : alphabet_(alphabet), table_(std::move(table)), sink_(sink) {}
    // Has to come before Feed, EndInput and FaultLine, which use the decoder made here. Each input
    // gets a new one, so an incomplete group or a failure in one input does not carry over to the
    // next.
    void BeginInput() override {
      decoder_ = std::make_unique<StreamDecoder>(alphabet_, table_, sink_,
                                                 StreamOptions{.strict = true});
    }
    bool Feed(std::string_view piece) override { return decoder_->Feed(piece); }
    // Failed is asked after Finish, so that a fault which only the end of the input brings out is
    // counted too.
    bool EndInput() override { return decoder_->Finish() && !decoder_->Failed(); }
    std::uint64_t FaultLine() const override {
      return decoder_->Failed() ? decoder_->Error().where.line : 0;
    }

   private:
    const Alphabet& alphabet_;
    const CodeTable table_;
    ByteSink& sink_;
    // Declared last and so destroyed first, before the table it was given.
    std::unique_ptr<StreamDecoder> decoder_;
  };

  std::unique_ptr<Writer> ReadingWriter(const attack::Cipher& cipher,
                                        const std::vector<int>& reading,
                                        ByteSink& sink) const override {
    return std::make_unique<DecodingWriter>(alphabet_, attack::CodeTableOf(cipher, reading), sink);
  }

  std::vector<std::string> CribWarnings(const attack::Cipher& cipher,
                                        const attack::SearchSettings& settings,
                                        const attack::AttackOutcome& outcome) const override {
    std::vector<std::string> warnings;
    if (!crib_in_alphabet_) {
      warnings.push_back(
          "attack: --crib has characters that are not in the alphabet; they were left out");
    }
    if (!outcome.search.crib_placed) {
      // The longest line in codes, to tell a crib that could never fit from one that was tried and
      // clashed. Lines of 4 and 7 codes give 7.
      std::size_t longest = 0;
      std::size_t line = 0;
      for (const std::vector<std::uint32_t>& stretch : cipher.stretches) {
        for (const std::uint32_t symbol : stretch) {
          line = symbol == attack::kLineBreak ? 0 : line + 1;
          longest = std::max(longest, line);
        }
      }
      // Length is judged first, as it rules out every place: a crib of 12 characters against a
      // longest line of 9 gets the first message even when a position was given.
      warnings.push_back(
          crib_.size() > longest
              ? "attack: the crib is longer than any line of the text, and a crib stands within "
                "one line, so it was not used"
          : settings.crib_at
              ? "attack: the crib does not fit at character " +
                    std::to_string(*settings.crib_at + 1) +
                    " (a code would be two symbols, a symbol more than three codes, or it "
                    "would run past the line), so it was not used"
              : "attack: the crib fits nowhere in the text (a code would be two symbols, or a "
                "symbol more than three codes), so it was not used");
    }
    return warnings;
  }

  ReportNouns Nouns() const override {
    return {"distinct code", "distinct codes", "character", "characters", "character"};
  }

  std::string LanguageName() const override { return model_.language.name; }

  std::string FormHint(const attack::Cipher&) const override { return {}; }

  // Nothing is tried here: each cause pairs its sentence with a test that runs an attack when it
  // is called. The tests hold `cipher` and `settings` by reference, and this form and the other
  // models by pointer, so all of these must live until the last test has run.
  std::vector<Cause> Causes(const attack::Cipher& cipher, const attack::SearchSettings& settings,
                            const attack::AttackOutcome& outcome,
                            std::chrono::steady_clock::duration) const override {
    // Read again quickly another way: one that reads likely right names the
    // cause. The search of Homofon text is bounded by its length.
    const auto reads_right = [&cipher, &settings, this](const attack::LanguageModel& model,
                                                        bool with_crib) {
      // Works on a copy, with the progress counter and the callback taken out, so that a trial
      // neither moves the main search's progress nor reports its readings as the main search's.
      // Fixed codes and the starting key stay in force.
      attack::SearchSettings quick = settings;
      quick.effort = {attack::EffortLevel::kQuick, std::nullopt};
      quick.moves_done = nullptr;
      quick.on_better = {};
      quick.readings = 1;
      if (!with_crib) quick.crib.clear();
      const Expected<attack::AttackOutcome> again =
          attack::RunAttack(cipher, model, alphabet_, quick);
      // An attack that fails counts as "does not read right", not as an error: a cause is only a
      // hint.
      return again && again->verdict.confidence == attack::Confidence::kLikelyRight;
    };
    std::vector<Cause> causes;
    // If the crib was not placed, the search already ran without it, and leaving it out again
    // would tell nothing new.
    if (!settings.crib.empty() && outcome.search.crib_placed) {
      causes.push_back({"without the crib it reads as real text: the crib may not stand in the "
                        "text as given",
                        [this, reads_right] { return reads_right(model_, false); }});
    }
    for (const attack::InstalledModel* other :
         OtherLanguages(catalogue_, attack::ModelKind::kHomofonText, model_.language.code)) {
      causes.push_back({"it reads as " + other->head.language.name + ": try --language " +
                            other->head.language.code,
                        [other, reads_right] {
                          // The model is loaded within the test, so its file is read only if this
                          // cause is tried, and its memory is freed afterwards. A model that does
                          // not load just rules the cause out.
                          const Expected<attack::LanguageModel> model =
                              attack::LoadLanguageModel(other->file);
                          return model && reads_right(*model, true);
                        }});
    }
    return causes;
  }

 private:
  // The row of the alphabet that holds `symbol`; 0 for none.
  int RowOf(TextView symbol) const {
    // A plain search from the top: the symbol must equal the whole row, and the first of two equal
    // rows wins.
    for (int row = 1; row <= kSymbolRows; ++row) {
      if (alphabet_[row] == symbol) return row;
    }
    return 0;
  }

  Alphabet alphabet_;
  Text crib_;
  std::uint64_t crib_at_;  // from 1; 0: not given
  std::vector<CodeFix> fixes_;
  attack::ModelCatalogue catalogue_;
  attack::LanguageModel model_;
  // Must stay declared after alphabet_ and model_: members are initialised in the order of
  // declaration, and this one is built from those two.
  attack::ScoringModel scoring_;
  std::vector<std::string> plain_names_;
  bool crib_in_alphabet_ = true;
};

}  // namespace

// Options are judged before anything is loaded, and the language model comes last, so a mistyped
// option is reported without waiting for a model to be read. The first problem found is the one
// returned.
Expected<std::unique_ptr<AttackForm>> MakeHomofonTextForm(const AttackCommandOptions& options) {
  // What the options of the other forms would mean here: nothing, and said so.
  const auto not_here = [](const std::string& option, const std::string& why) {
    return Fail(ErrorKind::kUsage, option +
                                       " is for --symbols chars, words or digits: Homofon "
                                       "text (--symbols groups) " +
                                       why);
  };
  if (!options.plain.empty()) return not_here("--plain", "reads as the key's alphabet");
  if (!options.divider.empty()) {
    return not_here("--divider", "has a space of its own among the alphabet's symbols");
  }
  if (options.nulls > 0) return not_here("--nulls", "has no nulls: every code is a symbol");
  if (options.spaced) return not_here("--spaced", "reads with its spaces already");
  if (options.separator) {
    return Fail(ErrorKind::kUsage,
                "--separator is for --symbols words: Homofon text (--symbols "
                "groups) is groups of three characters");
  }
  Expected<Alphabet> alphabet = AlphabetFromOption(options.alphabet);
  if (!alphabet) return tl::unexpected(alphabet.error());
  Expected<Text> crib = DecodeUtf8(options.crib);
  if (!crib) return Fail(ErrorKind::kUsage, "--crib: not valid UTF-8");
  Expected<std::vector<CodeFix>> fixes = ParseCodeFixes(options.fixes);
  if (!fixes) return tl::unexpected(fixes.error());
  // A language is whatever model of it is installed.
  attack::ModelCatalogue catalogue = attack::FindModels(ModelFolders());
  const Expected<attack::InstalledModel> chosen = ChooseModel(
      catalogue, attack::ModelKind::kHomofonText, false, options.language, options.model);
  if (!chosen) return tl::unexpected(chosen.error());
  Expected<attack::LanguageModel> model = attack::LoadLanguageModel(chosen->file);
  if (!model) return tl::unexpected(ModelReadError(model.error(), options.model));
  // The form takes over the alphabet, crib, fixes, catalogue and model, and keeps no reference to
  // `options`, which may go once this returns.
  return std::make_unique<HomofonTextForm>(std::move(*alphabet), std::move(*crib),
                                           options.crib_at, std::move(*fixes),
                                           std::move(catalogue), std::move(*model));
}

}  // namespace homofon::cli
