// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "attack/model/letter_model.h"
#include "core/text/byte_sink.h"

namespace homofon::attack {

// A reading of letters alone, written on with spaces between its words: the
// spacing that the language's letters+space model scores cheapest. It is
// found letter by letter among the cheapest few spacings so far (a beam),
// each letter's space settled kSettledAfter letters behind the newest, so
// that a text of any length goes through in memory that does not grow with
// it. The letters are the same as the reading's. Line ends pass through
// where they stand, words going on across them; a space that would begin a
// line is left out, the line end standing for it. A character the model has
// no letter for passes through too, and ends a word.
class SpacingSink final : public ByteSink {
 public:
  // `spaced`, a letters+space model, must outlive the sink.
  SpacingSink(const LetterModel& spaced, ByteSink& next);

  void Write(std::string_view bytes) override;
  // The text has ended: what is still held goes out.
  void Finish();

  static constexpr std::size_t kBeam = 128;
  static constexpr std::size_t kSettledAfter = 48;

 private:
  // One spacing of the letters so far: the last four symbols (letters or the
  // space), what they cost, and for each of the last 64 letters whether a
  // space stands before it (bit 0, the newest).
  struct Spacing {
    std::uint32_t context = 0;
    std::uint64_t cost = 0;
    std::uint64_t spaces = 0;
  };
  // A letter not yet written, and what came before it that passes through.
  struct Held {
    std::string before;
    std::string letter;
  };

  void Character(char32_t c, std::string_view bytes);
  void Letter(int letter, std::string_view bytes);
  // Words begin afresh, as after a space: at the start and after a
  // character that is no letter.
  void Restart();
  // Writes the oldest held letter, a space before it when `space`.
  void Settle(bool space);
  std::uint32_t Shifted(std::uint32_t context, std::uint32_t symbol) const {
    return context % cube_ * letters_ + symbol;
  }

  const LetterModel& model_;
  ByteSink& next_;
  std::uint32_t letters_;  // the model's symbols, the space last
  std::uint32_t space_;
  std::uint32_t cube_;  // letters_ to the third
  std::vector<Spacing> beam_;
  std::vector<Spacing> grown_;
  std::deque<Held> held_;
  std::string before_;       // what passes through before the next letter
  std::string partial_;      // the bytes of a character cut between writes
  bool line_begun_ = false;  // the output's current line holds something
};

}  // namespace homofon::attack
