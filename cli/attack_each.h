// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "attack/search.h"
#include "cli/attack_form.h"
#include "cli/command_support.h"
#include "core/error/error.h"

// homofon-cli attack --each: many ciphers, each its own.
namespace homofon::cli {

struct EachPlan {
  attack::Effort effort;
  unsigned threads = 1;  // of each attack
};

// The inputs --each reads, in order: each name as given, but a directory as
// its files (regular files, by name; hidden ones too, its folders not);
// none is standard input. The error names a directory that cannot be
// listed.
Expected<std::vector<std::string>> EachInput(const std::vector<std::string>& names);

// Attacks each input of `options` as a cipher of its own, --jobs of them at
// once, and writes a report line for each, in the order of the inputs (the
// same bytes for a seed as an attack of that file alone with --report, the
// seconds aside); a file that cannot be read or attacked gets a line that
// says why, and makes the status that of its failure once every other file
// is done. A summary goes to standard error. Ctrl+C stops the attacks, writes
// no more, and ends with status 130 (OUT left as it was).
ExitStatus RunEach(const AttackForm& form, const AttackCommandOptions& options,
                   const GivenKeys& keys, const EachPlan& plan);

}  // namespace homofon::cli
