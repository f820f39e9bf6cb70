// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/cipher/commands.h"

#include <utility>

#include "core/cipher/decoder.h"
#include "core/cipher/encoder.h"

namespace homofon {

// Runs both commands on one CipherState, whose tables and generator outlive each call. Encoding
// replaces the tables first; decoding reuses them once a load has found both libraries.
KeyFindings CipherState::LoadTables(const std::filesystem::path& directory) {
  KeyReading reading = ReadKey(directory);
  tables_ = std::move(reading.key);
  key_found_ = reading.findings.BothOpened();
  return reading.findings;
}

void CipherState::Encode(const LineList& source, LineList& target) {
  EncodeLines(tables_.alphabet, tables_.code_table, draw_, source, target);
}

void CipherState::Decode(const LineList& source, LineList& target) const {
  DecodeLines(tables_.alphabet, tables_.code_table, source, target);
}

KeyFindings EncodeCommand(CipherState& state, const std::filesystem::path& directory,
                          const LineList& source, LineList& target) {
  // The findings do not stop the encode: it runs with whatever tables the load left.
  KeyFindings findings = state.LoadTables(directory);
  state.Encode(source, target);
  return findings;
}

void DecodeCommand(CipherState& state, const std::filesystem::path& directory,
                   const LineList& source, LineList& target) {
  // A load that misses a library leaves KeyFound() false, so the next decode reads the directory
  // again.
  if (!state.KeyFound()) state.LoadTables(directory);
  state.Decode(source, target);
}

}  // namespace homofon
