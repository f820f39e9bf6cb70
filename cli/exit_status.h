#pragma once

namespace homofon::cli {

// Scripts tell a key that needs attention from input that needs fixing.
enum class ExitStatus : int {
  kOk = 0,
  kKeyProblem = 1,  // a library missing or unsound, a refused overwrite, a failure
  kBadInput = 2,    // invalid UTF-8, a malformed key or alphabet file, bad arguments
};

inline constexpr const char* kExitStatusFooter =
    "Exit status:\n"
    "  0  done (check: the key is sound)\n"
    "  1  a key problem: a library missing, unreadable or malformed, an unsound key,\n"
    "     existing libraries not replaced without --force, a file that could not be\n"
    "     written, or another failure\n"
    "  2  bad input or usage: invalid UTF-8, a malformed key or alphabet file, bad arguments";

}  // namespace homofon::cli
