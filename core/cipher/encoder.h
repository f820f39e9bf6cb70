// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "core/cipher/draw.h"
#include "core/cipher/encode_index.h"
#include "core/key/code_tables.h"
#include "core/text/line_list.h"

namespace homofon {

// The cipher's encoding, character by character: each character that equals
// an alphabet entry becomes one of that row's three codes, drawn at random; a
// character equal to several entries gives one code per row, in row order,
// each with its own draw; every other character is dropped. The only state
// carried from one run of characters to the next is the generator's, so a
// text encoded in runs of any length gives the codes it gives in one. The
// codes come out as characters (Unit char32_t, for line lists) or as UTF-8
// bytes (Unit char, for byte streams), through the same loops.
class Encoder {
 public:
  // The tables are read once, here; `draw` must outlive the encoder.
  Encoder(const Alphabet& alphabet, const CodeTable& code_table, Draw& draw);

  // Whether `c` equals an alphabet entry.
  bool Matches(char32_t c) const { return index_.SlotOf(c) != 0; }

  // The most units the codes of one character can take.
  template <class Unit>
  std::size_t LongestOutput() const {
    return sizeof(Unit) == 1 ? longest_utf8_ : longest_text_;
  }

  // Writes the codes of `c`, one character of any kind, at `out`, which has
  // room for LongestOutput<Unit>(), and returns how many units they take.
  template <class Unit>
  std::size_t EncodeCharacter(char32_t c, Unit* out);

  // Characters that the fast loop reads. `Read(at, end, c, length)` gives the
  // character at `at` and how many input units it takes, or false for one the
  // loop must leave to EncodeCharacter. Characters of a line list:
  struct CharacterInput {
    static constexpr bool kOneUnitEach = true;
    const char32_t* characters;
    bool Read(std::size_t at, std::size_t /*end*/, char32_t& c, std::size_t& length) const {
      c = characters[at];
      length = 1;
      return c < EncodeIndex::kBasicPlane;
    }
  };
  // UTF-8 of one or two bytes (ASCII and the Latin, Greek and Cyrillic
  // letters beyond it); a longer character, one cut short by `end` or bytes
  // that are not UTF-8 are left to the caller.
  struct ShortUtf8Input {
    static constexpr bool kOneUnitEach = false;
    const unsigned char* bytes;
    bool Read(std::size_t at, std::size_t end, char32_t& c, std::size_t& length) const {
      const unsigned char lead = bytes[at];
      if (lead < 0x80) {
        c = lead;
        length = 1;
        return true;
      }
      if (lead < 0xC2 || lead > 0xDF || at + 1 >= end || (bytes[at + 1] & 0xC0) != 0x80) {
        return false;
      }
      c = (static_cast<char32_t>(lead & 0x1F) << 6) | (bytes[at + 1] & 0x3F);
      length = 2;
      return true;
    }
  };

  // What one block of the fast loop did, for its caller's bookkeeping.
  struct Block {
    std::size_t begin = 0;       // input position of its first character
    std::size_t end = 0;         // input position after its last character
    std::size_t characters = 0;  // characters it read
    std::size_t draws = 0;       // of which this many matched and drew; the rest were left out
  };

  // The one fast loop: reads characters from input[begin..end) for as long as
  // `input` reads them and each is a common one (see fast_slots_), and writes
  // their codes. It goes in blocks of at most the draws the generator's
  // current value holds, so the inner loop has no check for the end of it.
  // For each block it asks `output.Reserve(n)` for room for n units (it may
  // write one unit past what it keeps), calls `output.Advance(written)`, then
  // `output.AfterBlock(block)`, which says whether to go on. `counts`, unless
  // it is the null pointer constant, counts every character read, by code
  // point. Returns where it stopped: at `end` or at the first character it
  // leaves to EncodeCharacter.
  template <class Unit, class Input, class Output, class Counts = std::nullptr_t>
  [[gnu::always_inline]] inline std::size_t FastRun(const Input& input, std::size_t begin,
                                                    std::size_t end, Output& output,
                                                    Counts counts = nullptr);

 private:
  // A code of up to three units, padded to four, its length in the last: one
  // store per character on the fast path, the padding landing where the next
  // code, or nothing that counts, goes.
  template <class Unit>
  using FastCode = std::array<Unit, 4>;
  template <class Unit>
  using Codes = std::array<std::array<std::basic_string<Unit>, kCodeColumns>, kSymbolRows + 1>;
  static constexpr std::uint8_t kGeneralPath = 0xFF;

  template <class Unit>
  const FastCode<Unit>* FastCodes() const {
    if constexpr (sizeof(Unit) == 1) {
      return fast_utf8_codes_.data();
    } else {
      return fast_text_codes_.data();
    }
  }
  template <class Unit>
  const Codes<Unit>& AllCodes() const {
    if constexpr (sizeof(Unit) == 1) {
      return utf8_codes_;
    } else {
      return text_codes_;
    }
  }

  const EncodeIndex index_;
  Draw& draw_;
  // By character below the basic plane's end: 0 for one left out,
  // kGeneralPath for one that the fast loop does not take (a line break, a
  // symbol of several rows or of a code longer than three characters or three
  // bytes of UTF-8), otherwise its slot.
  std::vector<std::uint8_t> fast_slots_ = std::vector<std::uint8_t>(EncodeIndex::kBasicPlane);
  // The codes of slot s at kCodeColumns * s onwards; slot 0, left out, writes
  // an empty code and takes no draw.
  std::vector<FastCode<char32_t>> fast_text_codes_;
  std::vector<FastCode<char>> fast_utf8_codes_;
  // Every code by row and column, for EncodeCharacter.
  Codes<char32_t> text_codes_;
  Codes<char> utf8_codes_;
  std::size_t longest_text_ = 0;
  std::size_t longest_utf8_ = 0;
};

template <class Unit, class Input, class Output, class Counts>
std::size_t Encoder::FastRun(const Input& input, std::size_t begin, std::size_t end, Output& output,
                             Counts counts) {
  // The tables in local variables: the compiler must assume that a store into
  // the output may change anything reached through a member, but not these.
  const std::uint8_t* const slots = fast_slots_.data();
  const FastCode<Unit>* const codes = FastCodes<Unit>();
  Draw::ThreeRun run(draw_);
  std::size_t i = begin;
  while (i < end) {
    // A block never takes more draws than the generator's current value holds;
    // when the value is used up, one character goes through the check alone,
    // as one draw at a time would: a new value only when a character matches.
    const std::size_t left = run.LeftInBlock();
    const std::size_t most = left == 0 ? 1 : left;
    Unit* const out = output.Reserve(3 * most + 1);
    Unit* to = out;
    Block block{i, i, 0, 0};
    // When every character is one unit of input, the block's end bounds the
    // loop alone.
    const std::size_t block_end = Input::kOneUnitEach ? std::min(end, i + most) : end;
    auto encode_block = [&](auto below_three_if) {
      for (; (Input::kOneUnitEach || block.characters < most) && i < block_end;
           ++block.characters) {
        char32_t c;
        std::size_t length;
        if (!input.Read(i, end, c, length)) break;
        const std::uint8_t slot = slots[c];
        if (slot == kGeneralPath) break;
        if constexpr (!std::is_same_v<Counts, std::nullptr_t>) ++counts[c];
        const FastCode<Unit>& code = codes[kCodeColumns * slot + below_three_if(slot != 0)];
        std::memcpy(to, code.data(), sizeof code);
        to += static_cast<std::size_t>(code[3]);
        i += length;
      }
    };
    if (left == 0) {
      encode_block([&run](bool take) { return run.BelowThreeIf(take); });
      block.draws = run.LeftInBlock() != 0;  // a draw took a new value
    } else {
      encode_block([&run](bool take) { return run.BelowThreeIfInBlock(take); });
      block.draws = left - run.LeftInBlock();
    }
    block.end = i;
    output.Advance(static_cast<std::size_t>(to - out));
    if (!output.AfterBlock(block) || block.characters < most) break;
  }
  return i;
}

// Empties `target`, then writes one line to it for every line of `source`,
// encoded as Encoder says, the draws running on from `draw`'s last.
void EncodeLines(const Alphabet& alphabet, const CodeTable& code_table, Draw& draw,
                 const LineList& source, LineList& target);

}  // namespace homofon
