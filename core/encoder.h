#pragma once

#include "core/code_tables.h"
#include "core/draw.h"
#include "core/line_list.h"

namespace homofon {

// Empties `target`, then writes one line to it for every line of `source`: each
// character that equals an alphabet entry becomes one of that row's three
// codes, drawn at random; a character equal to several entries gives one code
// per row, in row order, each with its own draw; every other character is
// dropped.
void EncodeLines(const Alphabet& alphabet, const CodeTable& code_table, Draw& draw,
                 const LineList& source, LineList& target);

}  // namespace homofon
