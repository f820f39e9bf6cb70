// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "attack/attack.h"
#include "attack/input/cipher.h"
#include "attack/model/letter_model.h"
#include "cli/attack_key.h"
#include "cli/attack_report.h"
#include "cli/command_input.h"
#include "core/error/error.h"
#include "core/text/byte_sink.h"

// homofon-cli attack's part for each form a cipher is written in: Homofon
// text (groups of three characters under a key's alphabet) and ciphers of
// free homophones (characters, words or groups of digits, read as a
// language's letters). Everything else, from the inputs to the report, is
// the command's, once.
namespace homofon::cli {

// homofon-cli attack's options, as the command line gave them.
struct AttackCommandOptions {
  std::vector<std::string> inputs;
  std::string output;
  std::string language = "pl";
  std::string model;  // --model FILE; empty: the installed one of --language
  std::string alphabet;
  std::uint64_t seed = 1;
  std::uint64_t threads = 0;  // 0: one per processor
  std::string effort = "normal";
  std::string crib;
  std::uint64_t crib_at = 0;  // 0: not given
  std::string symbols = "groups";
  std::string plain;  // empty: not given
  std::vector<std::string> fixes;
  std::string divider;  // empty: none
  std::uint64_t nulls = 0;
  std::optional<std::string> separator;  // not given: commas and semicolons
  bool spaced = false;
  bool mapping = false;
  std::string report;  // empty: none; "-": standard output
  bool key_table = false;
  std::string start;     // a key file
  std::string fix_from;  // a key file
  std::uint64_t readings = 1;
  bool each = false;
  std::uint64_t jobs = 1;
  // --transform TRANSFORM..., applied in order to the text as a grid.
  std::vector<std::string> transforms;
  bool find_transposition = false;
  bool quiet = false;
};

// The keys that --start and --fix-from name, as read.
struct GivenKeys {
  std::vector<KeyEntry> start;
  std::vector<KeyEntry> held;
};

class AttackForm {
 public:
  virtual ~AttackForm() = default;

  // The reader of the first reading.
  virtual std::unique_ptr<attack::CipherReader> Reader() const = 0;
  // The reading's fault in words, the input named `name`.
  virtual std::string DescribeFault(const attack::CipherReading& reading,
                                    const std::string& name) const = 0;
  // The settings' crib, held symbols, nulls and start, from the options and
  // `keys`, once the text's symbols are known; kUsage when a fix names what
  // the text or the key has not. A key's symbols that the text does not
  // hold are passed over (a key of another part of a cipher), and counted in
  // `passed_over`.
  virtual Expected<void> Settle(const attack::Cipher& cipher, const GivenKeys& keys,
                                attack::SearchSettings& settings,
                                std::size_t& passed_over) const = 0;
  virtual Expected<attack::AttackOutcome> Attack(const attack::Cipher& cipher,
                                                 const attack::SearchSettings& settings) const = 0;
  virtual std::uint64_t PlannedMoves(const attack::Cipher& cipher,
                                     const attack::SearchSettings& settings) const = 0;
  // How `reading` scores, as the attack's evidence scores it: for the best
  // reading so far while the search goes on.
  virtual attack::ReadingEvidence Score(const attack::Cipher& cipher,
                                        const std::vector<int>& reading) const = 0;

  // The plaintext symbols by number, as the key, its table and --fix name
  // them: the letters (and "space"), or the symbols of the alphabet.
  virtual const std::vector<std::string>& PlainNames() const = 0;
  // The start of the text as `reading` reads it, as one line of at most
  // `characters` characters, from the sample the attack keeps.
  virtual std::string Preview(const attack::Cipher& cipher, const std::vector<int>& reading,
                              std::size_t characters) const = 0;

  // How each symbol was read, instead of the text.
  virtual void WriteMapping(const attack::Cipher& cipher, const std::vector<int>& reading,
                            ByteSink& sink) const = 0;
  // The whole text as it reads, from the second reading of `input`, into
  // `sink`; what the form's writer says when the text read otherwise then:
  // the line where it first did, or 0 when only its end told. Finish, after
  // the last input, lets go of what the writer still holds (the words of
  // --spaced).
  class Writer {
   public:
    virtual ~Writer() = default;
    virtual void BeginInput() = 0;
    virtual bool Feed(std::string_view piece) = 0;  // false: the text differs
    virtual bool EndInput() = 0;
    virtual std::uint64_t FaultLine() const = 0;
    virtual void Finish() {}
  };
  virtual std::unique_ptr<Writer> ReadingWriter(const attack::Cipher& cipher,
                                                const std::vector<int>& reading,
                                                ByteSink& sink) const = 0;

  // Warnings about the crib, after the reading: characters left out of it,
  // a crib that fits nowhere.
  virtual std::vector<std::string> CribWarnings(const attack::Cipher& cipher,
                                                const attack::SearchSettings& settings,
                                                const attack::AttackOutcome& outcome) const = 0;
  virtual ReportNouns Nouns() const = 0;
  // The language's name, for the report.
  virtual std::string LanguageName() const = 0;
  // What the symbol count says of the form chosen, at once: a cipher of
  // numbers read a digit at a time, or a text whose every token is a symbol
  // of its own; empty when it looks right.
  virtual std::string FormHint(const attack::Cipher& cipher) const = 0;
  // The causes of a poor verdict the form can test, the cheap ones first;
  // `searched` is how long the attack took.
  virtual std::vector<Cause> Causes(const attack::Cipher& cipher,
                                    const attack::SearchSettings& settings,
                                    const attack::AttackOutcome& outcome,
                                    std::chrono::steady_clock::duration searched) const = 0;
};

// --symbols as the commands that read ciphers take it: why `value` is no
// form, or nothing when it is one.
std::string CheckSymbols(const std::string& value);
// --separator, for --symbols words.
void AddSeparatorOption(CLI::App& command, std::optional<std::string>& separator);

// The form the options ask for, its model loaded; kUsage for options that do
// not go with it, kSystem for a model missing or damaged.
Expected<std::unique_ptr<AttackForm>> MakeHomofonTextForm(const AttackCommandOptions& options);
Expected<std::unique_ptr<AttackForm>> MakeSymbolTextForm(const AttackCommandOptions& options);

}  // namespace homofon::cli
