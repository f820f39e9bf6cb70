// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <bit>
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
    static constexpr bool kBytes = false;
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
    static constexpr bool kBytes = true;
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
    // How many of the eight bytes at `at` are ASCII other than a line break,
    // before the first that is not: 8 when all are.
    std::size_t PlainBytes(std::size_t at) const {
      constexpr std::uint64_t kOnes = 0x0101010101010101;
      constexpr std::uint64_t kHigh = 0x8080808080808080;
      std::uint64_t word;
      std::memcpy(&word, bytes + at, sizeof word);
      // A byte equal to LF or CR is a zero byte of `lf` or `cr`, which the
      // subtraction turns into one with its high bit set. A borrow may set
      // the bit of a byte after it too, never of one before, so the lowest
      // bit set is the first byte that is not plain.
      const std::uint64_t lf = word ^ (kOnes * '\n');
      const std::uint64_t cr = word ^ (kOnes * '\r');
      const std::uint64_t not_plain = (word | ((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHigh;
      return not_plain == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(not_plain)) / 8;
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
  // What the loop over words of eight ASCII bytes needs of a byte, in one
  // place: where its codes start among the fast codes, and whether it draws
  // (it is left out when not).
  struct AsciiStep {
    std::uint16_t first_code = 0;
    std::uint8_t draws = 0;
  };
  // A byte that draws and whose codes take three bytes each has its first
  // code's place in usual_first_code_; any other has this, which is no
  // code's place (past the codes, in room kept for it), so that a word of
  // usual bytes is told by the OR of the eight places.
  static constexpr std::uint16_t kUnusualByte = 0x200;
  static constexpr std::size_t kWordBytes = 8;
  static constexpr std::size_t kMostOneAtATime = 256;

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
  // By ASCII byte, for byte input. The word loop runs only when every ASCII
  // character but the line breaks is one it takes (a symbol of one row and
  // short codes, or one left out), as for every usual key.
  std::array<AsciiStep, 0x80> ascii_steps_{};
  std::array<std::uint16_t, 0x80> usual_first_code_{};
  bool ascii_words_ = false;
};

template <class Unit, class Input, class Output, class Counts>
std::size_t Encoder::FastRun(const Input& input, std::size_t begin, std::size_t end, Output& output,
                             Counts counts) {
  // The tables in local variables: the compiler must assume that a store into
  // the output may change anything reached through a member, but not these.
  const std::uint8_t* const slots = fast_slots_.data();
  const FastCode<Unit>* const codes = FastCodes<Unit>();
  const AsciiStep* const steps = ascii_steps_.data();
  const std::uint16_t* const usual = usual_first_code_.data();
  const bool ascii_words = Input::kBytes && ascii_words_;
  Draw::ThreeRun run(draw_);
  std::size_t i = begin;
  while (i < end) {
    // A block never takes more draws than the generator's digits in hand;
    // when they are used up, one character goes through the check alone, as
    // one draw at a time would: new digits only when a character matches.
    const std::size_t left = run.LeftInBlock();
    const std::size_t most = left == 0 ? 1 : left;
    Unit* const out = output.Reserve(3 * most + 1);
    Unit* to = out;
    Block block{i, i, 0, 0};
    // When every character is one unit of input, the block's end bounds the
    // loop alone.
    const std::size_t block_end = Input::kOneUnitEach ? std::min(end, i + most) : end;
    auto encode_block = [&](auto below_three_if) {
      // Characters taken one at a time before the word loop tries again: a
      // word's worth after words of ASCII, as in most text; twice as many
      // each time the word loop finds none, as in text of many letters
      // beyond ASCII, where one try for every few characters would cost
      // more than it finds.
      std::size_t one_at_a_time = kWordBytes;
      for (;;) {
        const std::size_t before_words = block.characters;
        if constexpr (Input::kBytes) {
          // Eight ASCII bytes a step with no test of each: the word says that
          // none is a line break or the start of a longer character, and
          // the key that every other ASCII byte either draws or is left out.
          // ASCII bytes of some other kind than the usual word's, before
          // the byte that ends a word: each as the key says, left out or
          // drawing, its code wherever the last one ended.
          const auto ascii_bytes = [&](const unsigned char* bytes, std::size_t count) {
            const std::size_t left_before = run.LeftInBlock();
            for (std::size_t k = 0; k < count; ++k) {
              const AsciiStep step = steps[bytes[k]];
              const FastCode<Unit>& code = codes[step.first_code + below_three_if(step.draws)];
              std::memcpy(to, code.data(), sizeof code);
              to += static_cast<std::size_t>(code[3]);
            }
            if constexpr (!std::is_same_v<Counts, std::nullptr_t>) {
              // Only what is left out is counted; the rest is known to match.
              if (left_before - run.LeftInBlock() != count) {
                for (std::size_t k = 0; k < count; ++k) {
                  counts[bytes[k]] += static_cast<std::size_t>(steps[bytes[k]].draws == 0);
                }
              }
            }
            block.characters += count;
            i += count;
          };
          std::size_t words =
              ascii_words ? std::min(most - block.characters, end - i) / kWordBytes : 0;
          for (; words > 0; --words) {
            const std::size_t plain = input.PlainBytes(i);
            const unsigned char* const word = input.bytes + i;
            if (plain < kWordBytes) {
              ascii_bytes(word, plain);
              break;
            }
            // The usual word: every byte draws, so its draws are the next
            // eight, and every code goes three bytes after the last. It is
            // written so; a word of any other kind is written again.
            const std::uint8_t* const digits = run.InBlock();
            std::size_t places = 0;
#pragma GCC unroll 8
            for (std::size_t k = 0; k < kWordBytes; ++k) {
              const std::size_t first = usual[word[k]];
              places |= first;
              std::memcpy(to + 3 * k, codes[first + digits[k]].data(), sizeof(FastCode<Unit>));
            }
            if ((places & kUnusualByte) == 0) {
              run.Take(kWordBytes);
              to += 3 * kWordBytes;
              block.characters += kWordBytes;
              i += kWordBytes;
            } else {
              ascii_bytes(word, kWordBytes);
            }
          }
        }
        // Then a character at a time (see one_at_a_time).
        if (ascii_words) {
          one_at_a_time = block.characters - before_words >= kWordBytes
                              ? kWordBytes
                              : std::min(2 * one_at_a_time, kMostOneAtATime);
        }
        const std::size_t stop =
            ascii_words ? std::min(most, block.characters + one_at_a_time) : most;
        for (; (Input::kOneUnitEach || block.characters < stop) && i < block_end;
             ++block.characters) {
          if constexpr (Input::kOneUnitEach) {
            if (block.characters >= stop) break;
          }
          char32_t c;
          std::size_t length;
          if (!input.Read(i, end, c, length)) return;
          const std::uint8_t slot = slots[c];
          if (slot == kGeneralPath) return;
          if constexpr (!std::is_same_v<Counts, std::nullptr_t>) ++counts[c];
          const FastCode<Unit>& code = codes[kCodeColumns * slot + below_three_if(slot != 0)];
          std::memcpy(to, code.data(), sizeof code);
          to += static_cast<std::size_t>(code[3]);
          i += length;
        }
        if (block.characters >= most || i >= block_end) return;
      }
    };
    if (left == 0) {
      encode_block([&run](bool take) { return run.BelowThreeIf(take); });
      block.draws = run.LeftInBlock() != 0;  // a draw took new digits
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
