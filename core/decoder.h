#pragma once

#include "core/code_tables.h"
#include "core/line_list.h"

namespace homofon {

// Empties `target`, then writes one line to it for every line of `source`.
// Each line is read on its own: positions 3k+1 to 3k+3 form a group, and each
// group yields the alphabet entry of every code cell that equals it, in row
// order and within a row in column order. A last group of one or two
// characters yields nothing, and nothing carries into the next line.
void DecodeLines(const Alphabet& alphabet, const CodeTable& code_table, const LineList& source,
                 LineList& target);

}  // namespace homofon
