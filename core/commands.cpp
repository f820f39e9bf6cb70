/*
 * Runs the two commands on a shared CipherState: encoding always reloads the tables, while
 * decoding reuses what is in memory, whichever directory it is given.
 */
#include "core/commands.h"

#include "core/decoder.h"
#include "core/encoder.h"

namespace homofon {

namespace {

void LoadTables(CipherState& state, const std::filesystem::path& directory) {
  LoadAlphabet(directory, state.alphabet);
  LoadCodeTable(directory, state.code_table);
  // Set only after both loads, so if the first load ever throws, the next decode tries again.
  state.tables_loaded = true;
}

}  // namespace

void EncodeCommand(CipherState& state, const std::filesystem::path& directory,
                   const LineList& source, LineList& target) {
  LoadTables(state, directory);
  EncodeLines(state.alphabet, state.code_table, state.draw, source, target);
}

void DecodeCommand(CipherState& state, const std::filesystem::path& directory,
                   const LineList& source, LineList& target) {
  if (!state.tables_loaded) LoadTables(state, directory);
  DecodeLines(state.alphabet, state.code_table, source, target);
}

}  // namespace homofon
