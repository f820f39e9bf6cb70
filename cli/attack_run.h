// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "attack/attack.h"
#include "attack/input/cipher.h"
#include "cli/attack_form.h"
#include "cli/attack_json.h"
#include "cli/attack_transposition.h"
#include "cli/command_input.h"
#include "core/platform/interrupt_request.h"
#include "core/text/byte_sink.h"

// What an attack does to one text, whether it is the whole of the command
// (the inputs joined) or one of --each's files: the first reading, the
// search beside a progress line, and the second reading that writes it.
namespace homofon::cli {

// Where a search runs and what watches it.
struct SearchPlace {
  unsigned threads = 1;
  attack::Effort effort;
  int output_fd = kStandardOutput;
  bool show_progress = false;  // the line, with the best reading so far
  const InterruptRequest* interrupt = nullptr;
};

// A text read and attacked.
struct AttackedText {
  std::vector<RereadableInput> inputs;
  attack::Cipher cipher;
  attack::SearchSettings settings;
  attack::SearchInterrupt stop;
  attack::AttackOutcome outcome;
  std::chrono::steady_clock::duration searched{};
  std::size_t passed_over = 0;  // of the given keys' symbols, not in the text
  // With --transform: the grid, its order, and the cipher as written; the
  // cipher above is then in its letters' order.
  std::optional<Transposition> transposition;
  bool Interrupted() const { return outcome.search.interrupted || stop.Interrupted(); }
};

// Opens `names`, reads them as one text with `form`'s reader, settles the
// settings and attacks it. The error is the first that stopped it: an input
// that cannot be read or is not a cipher of the form, options that do not
// fit the text, a search that failed.
Expected<std::unique_ptr<AttackedText>> ReadAndAttack(const AttackForm& form,
                                                      const std::vector<std::string>& names,
                                                      const AttackCommandOptions& options,
                                                      const GivenKeys& keys,
                                                      const SearchPlace& place);

// Writes the text as `reading` reads it into `sink`, from the second reading
// of each input, until `stopped` says the sink takes no more. When an input
// reads otherwise than the first time, its name and the line where it
// did (0: only its end told); the error is one that reading met.
struct InputFault {
  std::string input;
  std::uint64_t line = 0;
};
Expected<std::optional<InputFault>> WriteText(const AttackForm& form, AttackedText& text,
                                              const std::vector<int>& reading, ByteSink& sink,
                                              const std::function<bool()>& stopped, int output_fd,
                                              bool quiet);

// The facts of the report line for `text`, its hint found: the form's word
// on the symbol count, or the likeliest cause of a poor verdict (which may
// take a quick attack or two).
ReportFacts FactsOf(const AttackForm& form, const AttackedText& text, bool find_causes);

// What a report says of `text`, `facts` its verdict's.
ReportContent ContentOf(const AttackForm& form, const AttackedText& text,
                        const AttackCommandOptions& options, const ReportFacts& facts);

}  // namespace homofon::cli
