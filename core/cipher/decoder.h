// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/cipher/code_index.h"
#include "core/key/code_tables.h"
#include "core/text/line_list.h"

namespace homofon {

// The cipher's decoding, group by group: positions 3k+1 to 3k+3 of a line
// form a group, and each group yields the alphabet entry of every code cell
// that equals it, in row order and within a row in column order. The symbols
// come out as characters (Unit char32_t, for line lists) or as UTF-8 bytes
// (Unit char, for byte streams), through the same loop. Where lines begin and
// end, and so where groups do, is its caller's to say.
class Decoder {
 public:
  // The tables are read once, here.
  Decoder(const Alphabet& alphabet, const CodeTable& code_table);

  // The entry of a group of any three characters, numbered from 1, or 0 when
  // it equals no code.
  std::size_t EntryOf(char32_t first, char32_t second, char32_t third) const {
    return CodeIndex::Fits(first, second, third)
               ? index_.EntryOf(CodeIndex::Pack(first, second, third))
               : 0;
  }
  // The most units the symbols of one group can take, with the padding that
  // WriteSymbols may write past them.
  template <class Unit>
  std::size_t LongestOutput() const;
  // Writes the symbols of `entry` (not 0) at `out`, which has room for
  // LongestOutput<Unit>(), and returns how many units they take.
  template <class Unit>
  std::size_t WriteSymbols(std::size_t entry, Unit* out) const;

  // Groups that the fast loop reads. `Group(at, ...)` gives the three
  // characters at `at`, or false for a group the loop must leave to its
  // caller. Characters of a line list, any that a group can equal:
  struct CharacterInput {
    static constexpr bool kBytes = false;
    const char32_t* characters;
    char32_t Unit(std::size_t at) const { return characters[at]; }
    bool Group(std::size_t at, char32_t& first, char32_t& second, char32_t& third) const {
      first = characters[at];
      second = characters[at + 1];
      third = characters[at + 2];
      return CodeIndex::Fits(first, second, third);
    }
  };
  // Bytes of ASCII other than a line break, each one character as it stands.
  struct AsciiInput {
    static constexpr bool kBytes = true;
    const unsigned char* bytes;
    char32_t Unit(std::size_t at) const { return bytes[at]; }
    bool Group(std::size_t at, char32_t& first, char32_t& second, char32_t& third) const {
      first = bytes[at];
      second = bytes[at + 1];
      third = bytes[at + 2];
      return (kPlain[bytes[at]] & kPlain[bytes[at + 1]] & kPlain[bytes[at + 2]]) != 0;
    }
    static bool Plain(unsigned char byte) { return kPlain[byte] != 0; }
    // By byte, 1 for a plain one: a lookup rather than three comparisons, so
    // that a group is tested without a branch.
    static constexpr std::array<std::uint8_t, 256> kPlain = [] {
      std::array<std::uint8_t, 256> plain{};
      for (int byte = 0; byte < 0x80; ++byte) plain[byte] = byte != '\r' && byte != '\n';
      return plain;
    }();
  };

  // The one fast loop: decodes the whole groups that begin at `begin` and end
  // by `end` for as long as `input` reads them. For each group that equals a
  // code it asks `output.Reserve(n)` for room for n units and then calls
  // `output.Advance(written)`; for one that equals none it calls
  // `output.Unmatched(at)`, which says whether to go on. Returns where it
  // stopped: at the first group it did not read, or after one it was told to
  // stop at.
  template <class Unit, class Input, class Output>
  [[gnu::always_inline]] inline std::size_t FastGroups(const Input& input, std::size_t begin,
                                                       std::size_t end, Output& output) const;

 private:
  // The joined symbols of one entry. Those that fit `units` stand there, so
  // that the loop moves them with one store; longer ones stand in a string of
  // their own, from `offset`.
  template <class Unit>
  struct Symbols {
    std::array<Unit, (sizeof(Unit) == 1 ? 8 : 16) / sizeof(Unit)> units{};
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
  };
  template <class Unit>
  struct SymbolTable {
    std::vector<Symbols<Unit>> by_entry;  // entry 0 yields nothing
    std::basic_string<Unit> long_symbols;
    std::size_t longest = 0;
  };

  // A key whose codes of three characters are over a few ASCII characters
  // (the usual key's ten digits) decodes through a direct table: each
  // character to its place among those few (one more for any other), and a
  // group to its entry by the three places, with no probe and no compare.
  // A group's entry has its symbols, when they fit, ready for one store.
  static constexpr std::size_t kMostDirectCharacters = 15;
  enum class GroupKind : std::uint8_t { kNoCode, kShort, kLong };
  template <class Unit>
  struct DirectGroup {
    std::array<Unit, 16 / sizeof(Unit) - (sizeof(Unit) == 1 ? 8 : 1)> units{};
    std::uint8_t size = 0;
    GroupKind kind = GroupKind::kNoCode;
    std::uint16_t entry = 0;
  };
  // A character that no direct place has: a line break or one beyond
  // ASCII, whose group the direct table cannot hold. Three of them add up
  // to no more than 16 bits, and one is past every group's place.
  static constexpr std::uint16_t kNoPlace = 0x1000;

  template <class Unit>
  const std::vector<DirectGroup<Unit>>& Direct() const {
    if constexpr (sizeof(Unit) == 1) {
      return utf8_direct_;
    } else {
      return text_direct_;
    }
  }
  void MakeDirectTable(const CodeTable& code_table);
  template <class Unit>
  void AddDirect(std::size_t at, std::size_t entry, std::vector<DirectGroup<Unit>>& table) const;

  template <class Unit>
  const SymbolTable<Unit>& Table() const {
    if constexpr (sizeof(Unit) == 1) {
      return utf8_symbols_;
    } else {
      return text_symbols_;
    }
  }
  template <class Unit>
  static void Add(std::size_t entry, std::basic_string_view<Unit> symbols,
                  SymbolTable<Unit>& table);

  const CodeIndex index_;
  SymbolTable<char32_t> text_symbols_;
  SymbolTable<char> utf8_symbols_;
  // Empty unless the key's codes suit a direct table. By character below
  // 0x100 and by its place in the group: its direct place times the weight
  // of that place in the group, or kNoPlace.
  std::array<std::array<std::uint16_t, 0x100>, 3> direct_places_{};
  std::vector<DirectGroup<char32_t>> text_direct_;
  std::vector<DirectGroup<char>> utf8_direct_;
};

template <class Unit>
std::size_t Decoder::LongestOutput() const {
  return Table<Unit>().longest;
}

template <class Unit>
inline std::size_t Decoder::WriteSymbols(std::size_t entry, Unit* out) const {
  const SymbolTable<Unit>& table = Table<Unit>();
  const Symbols<Unit>& symbols = table.by_entry[entry];
  if (symbols.size <= symbols.units.size()) {
    std::memcpy(out, symbols.units.data(), sizeof symbols.units);
  } else {
    std::memcpy(out, table.long_symbols.data() + symbols.offset, symbols.size * sizeof(Unit));
  }
  return symbols.size;
}

template <class Unit, class Input, class Output>
std::size_t Decoder::FastGroups(const Input& input, std::size_t begin, std::size_t end,
                                Output& output) const {
  // The tables in local variables: the compiler must assume that a store into
  // the output may change anything reached through a member, but not these.
  const std::size_t longest = LongestOutput<Unit>();
  const Symbols<Unit>* const by_entry = Table<Unit>().by_entry.data();
  std::size_t i = begin;
  if (const std::vector<DirectGroup<Unit>>& direct_table = Direct<Unit>(); !direct_table.empty()) {
    const DirectGroup<Unit>* const direct = direct_table.data();
    const std::size_t direct_size = direct_table.size();
    const std::uint16_t* const first_places = direct_places_[0].data();
    const std::uint16_t* const second_places = direct_places_[1].data();
    const std::uint16_t* const third_places = direct_places_[2].data();
    const auto place = [](const std::uint16_t* places, char32_t c) -> std::size_t {
      if constexpr (Input::kBytes) {
        return places[c];  // a byte: every one has its entry
      } else {
        return c < 0x100 ? places[c] : kNoPlace;
      }
    };
    // The room for a batch of groups is asked for once, so that the loop
    // keeps where it writes in a register.
    constexpr std::size_t kBatchGroups = 2048;
    while (end - i >= 3) {
      const std::size_t batch = std::min((end - i) / 3, kBatchGroups);
      Unit* const out = output.Reserve(batch * longest);
      Unit* to = out;
      const std::size_t batch_end = i + 3 * batch;
      bool stop = false;
      bool unmatched = false;
      for (; i < batch_end; i += 3) {
        const std::size_t at = place(first_places, input.Unit(i)) +
                               place(second_places, input.Unit(i + 1)) +
                               place(third_places, input.Unit(i + 2));
        if (at < direct_size) {
          const DirectGroup<Unit>& group = direct[at];
          if (group.kind == GroupKind::kShort) {
            std::memcpy(to, group.units.data(), sizeof group.units);
            to += group.size;
            continue;
          }
          if (group.kind == GroupKind::kLong) {
            to += WriteSymbols(group.entry, to);
            continue;
          }
        } else if constexpr (Input::kBytes) {
          // A line break or a byte beyond ASCII: its caller's to read.
          stop = true;
          break;
        }
        unmatched = true;
        break;
      }
      // What is written is handed over before a group that equals no code
      // is told, since the output may then be dropped or stopped.
      output.Advance(static_cast<std::size_t>(to - out));
      if (stop) return i;
      if (unmatched) {
        i += 3;
        if (!output.Unmatched(i - 3)) return i;
      }
    }
    return i;
  }
  while (end - i >= 3) {
    char32_t first;
    char32_t second;
    char32_t third;
    if (!input.Group(i, first, second, third)) break;
    const std::size_t entry = index_.EntryOf(CodeIndex::Pack(first, second, third));
    i += 3;
    if (entry == 0) {
      if (!output.Unmatched(i - 3)) break;
      continue;
    }
    const Symbols<Unit>& symbols = by_entry[entry];
    Unit* const out = output.Reserve(longest);
    if constexpr (sizeof(Unit) > 1) {
      // Characters: typed stores, which the compiler knows leave the tables
      // alone, and the usual key's one symbol per code as one store.
      if (symbols.size == 1) {
        out[0] = symbols.units[0];
      } else {
        WriteSymbols(entry, out);
      }
    } else if (symbols.size <= symbols.units.size()) {
      std::memcpy(out, symbols.units.data(), sizeof symbols.units);
    } else {
      WriteSymbols(entry, out);
    }
    output.Advance(symbols.size);
  }
  return i;
}

// Empties `target`, then writes one line to it for every line of `source`,
// decoded as Decoder says. Each line is read on its own: a last group of one
// or two characters yields nothing, and nothing carries into the next line.
void DecodeLines(const Alphabet& alphabet, const CodeTable& code_table, const LineList& source,
                 LineList& target);

}  // namespace homofon
