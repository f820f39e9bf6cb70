// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/cipher/draw.h"
#include "core/key/code_tables.h"
#include "core/text/line_list.h"

namespace homofon::reference {

// The cipher done the plain way, kept as the yardstick for the real one:
// every character is compared with all 94 alphabet entries and every group
// with all 282 codes. Same output as the real encoder and decoder.
void LiteralEncodeLines(const Alphabet& alphabet, const CodeTable& code_table, Draw& draw,
                        const LineList& source, LineList& target);
void LiteralDecodeLines(const Alphabet& alphabet, const CodeTable& code_table,
                        const LineList& source, LineList& target);

}  // namespace homofon::reference
