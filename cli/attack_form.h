// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "attack/attack.h"
#include "attack/input/cipher.h"
#include "cli/attack_report.h"
#include "cli/command_input.h"
#include "core/error/error.h"
#include "core/text/byte_sink.h"

// homofon-cli attack's part for each form a cipher is written in: Homofon
// text (groups of three characters under a key's alphabet) and ciphers of
// free homophones (characters or words, read as a language's letters).
// Everything else, from the inputs to the report, is the command's, once.
namespace homofon::cli {

// homofon-cli attack's options, as the command line gave them.
struct AttackCommandOptions {
  std::vector<std::string> inputs;
  std::string output;
  std::string language = "pl";
  std::string alphabet;
  std::uint64_t seed = 1;
  std::uint64_t threads = 0;  // 0: one per processor
  std::string effort = "normal";
  std::string crib;
  std::string symbols = "groups";
  std::string plain;  // empty: not given
  std::vector<std::string> fixes;
  bool mapping = false;
  bool quiet = false;
};

class AttackForm {
 public:
  virtual ~AttackForm() = default;

  // The reader of the first reading.
  virtual std::unique_ptr<attack::CipherReader> Reader() const = 0;
  // The reading's fault in words, the input named `name`.
  virtual std::string DescribeFault(const attack::CipherReading& reading,
                                    const std::string& name) const = 0;
  // The settings' crib and held symbols, from the options, once the text's
  // symbols are known; kUsage when a fix names what the text or the key
  // has not.
  virtual Expected<void> Settle(const attack::Cipher& cipher, attack::SearchSettings& settings) = 0;
  virtual Expected<attack::AttackOutcome> Attack(const attack::Cipher& cipher,
                                                 const attack::SearchSettings& settings) const = 0;
  virtual std::uint64_t PlannedMoves(const attack::Cipher& cipher,
                                     const attack::SearchSettings& settings) const = 0;

  // How each symbol was read, instead of the text.
  virtual void WriteMapping(const attack::Cipher& cipher, const std::vector<int>& reading,
                            ByteSink& sink) const = 0;
  // The whole text as it reads, from the second reading of `input`, into
  // `sink`; what the form's writer says when the text read otherwise then:
  // the line where it first did, or 0 when only its end told.
  class Writer {
   public:
    virtual ~Writer() = default;
    virtual void BeginInput() = 0;
    virtual bool Feed(std::string_view piece) = 0;  // false: the text differs
    virtual bool EndInput() = 0;
    virtual std::uint64_t FaultLine() const = 0;
  };
  virtual std::unique_ptr<Writer> ReadingWriter(const attack::Cipher& cipher,
                                                const std::vector<int>& reading,
                                                ByteSink& sink) const = 0;

  // Warnings about the crib, after the reading: characters left out of it,
  // a crib that fits nowhere.
  virtual std::vector<std::string> CribWarnings(const attack::Cipher& cipher,
                                                const attack::AttackOutcome& outcome) const = 0;
  virtual ReportNouns Nouns() const = 0;
  // The language's name, for the report.
  virtual std::string LanguageName() const = 0;
  // The causes of a poor verdict the form can test, the cheap ones first;
  // `searched` is how long the attack took.
  virtual std::vector<Cause> Causes(const attack::Cipher& cipher,
                                    const attack::SearchSettings& settings,
                                    const attack::AttackOutcome& outcome,
                                    std::chrono::steady_clock::duration searched) const = 0;
};

// The form the options ask for, its model loaded; kUsage for options that do
// not go with it, kSystem for a model missing or damaged.
Expected<std::unique_ptr<AttackForm>> MakeHomofonTextForm(const AttackCommandOptions& options);
Expected<std::unique_ptr<AttackForm>> MakeSymbolTextForm(const AttackCommandOptions& options);

}  // namespace homofon::cli
