// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>

#include "core/cipher/draw.h"
#include "core/key/key.h"
#include "core/text/line_list.h"

// The two commands, "Koduj" and "Dekoduj", as the window runs them on its text
// areas. homofon-cli does not run these: it reads the key through a
// CipherState of its own and feeds the text in pieces to the byte streams
// (StreamEncoder, StreamDecoder), which run the same Encoder and Decoder.
namespace homofon {

// What lives from one command to the next: the tables as the last load left
// them and the generator. The window owns one; every test and every
// command-line run makes its own, fresh.
class CipherState {
 public:
  // Reads both tables afresh from the libraries in `directory` as ReadKey
  // does, and says what it found there.
  KeyFindings LoadTables(const std::filesystem::path& directory);
  // Whether the last load found both libraries; false before the first.
  bool KeyFound() const { return key_found_; }
  const Key& Tables() const { return tables_; }
  Draw& Generator() { return draw_; }

  // Encodes `source` into `target` with the tables as loaded, the draws
  // running on from the last encode.
  void Encode(const LineList& source, LineList& target);
  // Decodes `source` into `target` with the tables as loaded.
  void Decode(const LineList& source, LineList& target) const;

 private:
  Key tables_;
  Draw draw_;
  bool key_found_ = false;
};

// "Koduj": reads both tables afresh from the libraries in `directory`, then
// encodes `source` into `target`. Returns what the reading found, which the
// window ignores and homofon-cli reports.
KeyFindings EncodeCommand(CipherState& state, const std::filesystem::path& directory,
                          const LineList& source, LineList& target);

// "Dekoduj": decodes `source` into `target` with the tables as the last encode
// left them. While no load of this run has found the key (none yet, or the
// libraries were missing), it loads them first, so a received message can be
// read without encoding anything, and a key put back is read at the next
// press rather than after an encode.
void DecodeCommand(CipherState& state, const std::filesystem::path& directory,
                   const LineList& source, LineList& target);

}  // namespace homofon
