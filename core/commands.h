#pragma once

#include <filesystem>

#include "core/code_tables.h"
#include "core/draw.h"
#include "core/line_list.h"

namespace homofon {

// What lives from one command to the next: the tables as the last load left
// them and the generator. The window owns one; every test and every command-line
// run makes its own, fresh.
struct CipherState {
  Alphabet alphabet;
  CodeTable code_table;
  Draw draw;
  bool tables_loaded = false;
};

// "Koduj": reads both tables afresh from the libraries in `directory`, then
// encodes `source` into `target`.
void EncodeCommand(CipherState& state, const std::filesystem::path& directory,
                   const LineList& source, LineList& target);

// "Dekoduj": decodes `source` into `target` with the tables as the last encode
// left them. When nothing has loaded them yet in this run, it loads them first,
// so a received message can be read without encoding anything.
void DecodeCommand(CipherState& state, const std::filesystem::path& directory,
                   const LineList& source, LineList& target);

}  // namespace homofon
