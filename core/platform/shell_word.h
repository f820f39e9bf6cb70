// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace homofon {

// `word` as one argument of a command line that a person may copy into this
// system's shell and run as printed: as it is when the shell would take it so,
// otherwise quoted (a POSIX shell's single quotes; on Windows double quotes,
// which both of its shells read).
std::string ShellWord(std::string_view word);

}  // namespace homofon
