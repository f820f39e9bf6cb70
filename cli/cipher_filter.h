#pragma once

#include <string>

#include "cli/command_support.h"

namespace homofon::cli {

enum class Direction { kEncode, kDecode };

// Runs standard input through the cipher to standard output with the key in
// the directory that --key names: one load of the key, refused when a library
// does not open, then the whole text as one command would take it, a piece of
// lines at a time.
ExitStatus RunCipherFilter(Direction direction, const std::string& key_option);

}  // namespace homofon::cli
