#pragma once

namespace homofon::cli {

// Runs homofon-cli on `argv` (UTF-8 text; argv[0] names the program) and
// returns its exit status. The entry point of each platform has already made
// standard input and output ready for bytes.
int Run(int argc, char** argv);

}  // namespace homofon::cli
