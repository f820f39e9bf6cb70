// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "attack/attack.h"
#include "attack/input/cipher.h"
#include "cli/attack_report.h"
#include "cli/json.h"
#include "core/text/byte_sink.h"

// homofon-cli attack --report and --each: everything the text output and
// standard error say about one attack, as one JSON object on one line.
namespace homofon::cli {

// What a report is made of.
struct ReportContent {
  std::vector<std::string> inputs;  // as messages name them
  std::string symbols;              // as --symbols gave it
  std::string language;
  std::string plain;  // "letters", "letters+space"; "" for Homofon text
  std::string effort;
  const attack::Cipher* cipher = nullptr;
  const attack::SearchSettings* settings = nullptr;
  const attack::AttackOutcome* outcome = nullptr;
  const std::vector<std::string>* plain_names = nullptr;
  std::string crib;  // as given
  ReportFacts facts;
  ReportNouns nouns;
  std::chrono::steady_clock::duration searched{};
  // With --transform: its chain, and the reading in the cipher's own order
  // (the reading itself is in the letters' order).
  std::vector<std::string> transforms;
  std::string reading_as_written;
};

// Writes a report to `out` in steps, as the attack has its parts: the head,
// with every field but the texts; the reading, as the text output gives
// it, in pieces; the other readings' texts in the same way, one after
// another; and the end. Fields whose value is unknown are null.
class JsonReport {
 public:
  JsonReport(const ReportContent& content, ByteSink& out);
  // Everything but the texts, and the opening of "reading".
  void Begin();
  // Where the reading's text goes, escaped, between Begin and EndReading
  // (then the same for each other reading, between BeginOther and EndOther).
  ByteSink& Text() { return text_; }
  void EndReading();
  void BeginOther(std::size_t number);
  void EndOther();
  void End();

 private:
  const ReportContent& content_;
  ByteSink& out_;
  JsonStringSink text_;
  bool others_begun_ = false;
};

// The report of an input that could not be attacked, for --each: its name
// and why, and the exit status the failure has.
std::string FailedReport(const std::string& input, const std::string& why, int status);

// The program's version, as --version prints it.
const char* ProgramVersion();

}  // namespace homofon::cli
