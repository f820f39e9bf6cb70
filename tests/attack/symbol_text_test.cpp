// SPDX-License-Identifier: GPL-3.0-or-later
// Ciphers of free homophones as the attack reads them (symbols, counts, the
// stretches the search reads) and writes them back with a letter for each
// symbol.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "attack/input/symbol_index.h"
#include "attack/input/symbol_text_reader.h"
#include "attack/input/symbol_text_writer.h"

namespace homofon::attack {
namespace {

// The inputs fed in pieces of `size` bytes, as they come from a pipe.
CipherReading ReadInPieces(SymbolForm form, const std::vector<std::string>& inputs,
                           std::size_t size, std::size_t start_symbols = kSampleSymbols) {
  SymbolTextReader reader(form, start_symbols);
  for (const std::string& input : inputs) {
    reader.BeginInput();
    bool sound = true;
    for (std::size_t at = 0; at < input.size() && sound; at += size) {
      sound = reader.Feed(std::string_view(input).substr(at, size));
    }
    if (!sound || !reader.EndInput()) break;
  }
  return reader.Finish();
}

CipherReading ReadSymbolText(SymbolForm form, const std::vector<std::string_view>& inputs) {
  SymbolTextReader reader(form);
  return ReadWhole(reader, inputs);
}

const char* FormName(SymbolForm form) { return form == SymbolForm::kChars ? "chars" : "words"; }

TEST(SymbolTextReaderTest, LayoutIsDroppedAndSymbolsAreCountedInOrderOfFirstPlace) {
  struct Case {
    SymbolForm form;
    std::vector<std::string> inputs;
    std::vector<std::string> symbols;
    std::vector<std::uint64_t> counts;
    std::vector<std::uint32_t> start;
  };
  const std::vector<Case> cases = {
      // Spaces, tabs and line ends of every kind are layout.
      {SymbolForm::kChars, {"ab c\nb\ta\r\n\r\nc"}, {"a", "b", "c"}, {2, 2, 2}, {0, 1, 2, 1, 0, 2}},
      {SymbolForm::kChars,
       {"\xEF\xBB\xBF"
        "+=\u00A0=\u2028\u0105+"},
       {"+", "=", "\u0105"},
       {2, 2, 1},
       {0, 1, 1, 2, 0}},
      // A byte-order mark later on is a symbol like any other character.
      {SymbolForm::kChars, {"x\xEF\xBB\xBFx"}, {"x", "\xEF\xBB\xBF"}, {2, 1}, {0, 1, 0}},
      {SymbolForm::kWords,
       {"12 7 33\r\n7  12\t12\f9\n"},
       {"12", "7", "33", "9"},
       {3, 2, 1, 1},
       {0, 1, 2, 1, 0, 0, 3}},
      {SymbolForm::kWords,
       {"\xEF\xBB\xBF"
        "Wolf \u0141\u00F3d\u017A\u3000wolf",
        "\xEF\xBB\xBFwolf"},
       {"Wolf", "\u0141\u00F3d\u017A", "wolf"},
       {1, 1, 2},
       {0, 1, 2, 2}},
      // A token does not run on from one input into the next.
      {SymbolForm::kWords, {"ab", "cd ab"}, {"ab", "cd"}, {2, 1}, {0, 1, 0}},
      {SymbolForm::kChars, {"ab", "", "ba"}, {"a", "b"}, {2, 2}, {0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(FormName(c.form)) + ": " + c.inputs.front());
    for (const std::size_t size : {SIZE_MAX, std::size_t{1}, std::size_t{2}, std::size_t{5}}) {
      const CipherReading reading = ReadInPieces(c.form, c.inputs, size);
      ASSERT_EQ(reading.fault, ReadFault::kNone) << size;
      EXPECT_EQ(reading.cipher.symbols, c.symbols) << size;
      EXPECT_EQ(reading.cipher.counts, c.counts) << size;
      ASSERT_EQ(reading.cipher.stretches.size(), 1u) << size;
      EXPECT_EQ(reading.cipher.stretches[0], c.start) << size;
      EXPECT_EQ(reading.cipher.total, c.start.size()) << size;
    }
  }
}

TEST(SymbolTextReaderTest, WhatCannotBeACipherIsRefusedWithItsPlace) {
  const std::string long_token(kLongestSymbol + 1, 'x');
  struct Case {
    SymbolForm form;
    std::vector<std::string> inputs;
    ReadFault fault;
    std::size_t input;
    std::uint64_t line;
    std::uint64_t byte_offset;
  };
  const std::vector<Case> cases = {
      {SymbolForm::kChars, {"ab\ncd\xff"}, ReadFault::kInvalidUtf8, 0, 2, 5},
      {SymbolForm::kWords, {"1 2", "3\n4 \xe2\x82"}, ReadFault::kInvalidUtf8, 1, 2, 4},
      {SymbolForm::kWords, {"1 2\n3 " + long_token + " 4"}, ReadFault::kSymbolTooLong, 0, 2, 6},
      // The longest token allowed is a symbol.
      {SymbolForm::kWords, {long_token.substr(1) + "\n"}, ReadFault::kNone, 0, 0, 0},
      // Characters are symbols one by one, however long the line.
      {SymbolForm::kChars, {long_token}, ReadFault::kNone, 0, 0, 0},
      {SymbolForm::kChars, {""}, ReadFault::kNoSymbol, 0, 0, 0},
      {SymbolForm::kWords, {" \t\n\r\n\u2003", "\xEF\xBB\xBF"}, ReadFault::kNoSymbol, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(FormName(c.form)) + ": " + c.inputs.back().substr(0, 20));
    for (const std::size_t size : {SIZE_MAX, std::size_t{1}, std::size_t{3}}) {
      const CipherReading reading = ReadInPieces(c.form, c.inputs, size);
      EXPECT_EQ(reading.fault, c.fault) << size;
      if (c.fault == ReadFault::kNone || c.fault == ReadFault::kNoSymbol) continue;
      EXPECT_EQ(reading.input, c.input) << size;
      EXPECT_EQ(reading.line, c.line) << size;
      EXPECT_EQ(reading.byte_offset, c.byte_offset) << size;
    }
  }
}

TEST(SymbolTextReaderTest, ManyDistinctSymbolsAreReadAndTooManyAreRefused) {
  std::string ten_thousand;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 10000; ++i) ten_thousand += "t" + std::to_string(i) + (i % 17 ? " " : "\n");
  }
  const CipherReading many = ReadSymbolText(SymbolForm::kWords, {ten_thousand});
  ASSERT_EQ(many.fault, ReadFault::kNone);
  ASSERT_EQ(many.cipher.symbols.size(), 10000u);
  EXPECT_EQ(many.cipher.symbols[9999], "t9999");
  EXPECT_EQ(many.cipher.counts, std::vector<std::uint64_t>(10000, 2));
  EXPECT_EQ(many.cipher.stretches.at(0).size(), 20000u);
  EXPECT_EQ(many.cipher.stretches[0][10000 + 1234], 1234u);

  std::string too_many;
  for (std::size_t i = 0; i <= kMostSymbols; ++i) {
    too_many += std::to_string(i) + (i % 1000 == 999 ? "\n" : " ");
  }
  const CipherReading refused = ReadSymbolText(SymbolForm::kWords, {too_many});
  EXPECT_EQ(refused.fault, ReadFault::kTooManySymbols);
  EXPECT_EQ(refused.line, kMostSymbols / 1000 + 1);
}

TEST(SymbolTextReaderTest, SymbolsPastTheStartAreKeptWithTheirNeighbours) {
  // A start of 30 symbols: "ab" over and over; later, among "cd" pairs, a
  // rare "z" six times and a "y" once, in another input.
  std::string first;
  for (int i = 0; i < 15; ++i) first += "ab";
  for (int i = 0; i < 50; ++i) first += "cd";
  for (int place = 0; place < 6; ++place) {
    first += "z";
    for (int i = 0; i < 20; ++i) first += "cd";
  }
  const std::vector<std::string> inputs = {first, "cdy"};
  const CipherReading reading = ReadInPieces(SymbolForm::kChars, inputs, SIZE_MAX, 30);
  ASSERT_EQ(reading.fault, ReadFault::kNone);
  const Cipher& text = reading.cipher;
  EXPECT_EQ(text.symbols, (std::vector<std::string>{"a", "b", "c", "d", "z", "y"}));
  EXPECT_EQ(text.counts[4], 6u);  // counted over the whole text, kept or not
  EXPECT_EQ(text.total, 30u + 100u + 6u * 41u + 3u);
  EXPECT_EQ(text.stretches.at(0).size(), 30u);

  // c and d, first met after the start, have pieces of their own, then z
  // four times, then y with what its input holds before it.
  std::vector<std::vector<std::uint32_t>> pieces_with_z;
  for (std::size_t s = 1; s < text.stretches.size(); ++s) {
    const auto& piece = text.stretches[s];
    EXPECT_LE(piece.size(), 2 * kContextSymbols + 1);
    if (std::count(piece.begin(), piece.end(), 4u) > 0) pieces_with_z.push_back(piece);
  }
  ASSERT_EQ(pieces_with_z.size(), kPlacesKept);
  for (const auto& piece : pieces_with_z) {
    ASSERT_EQ(piece.size(), 2 * kContextSymbols + 1);
    EXPECT_EQ(piece[kContextSymbols], 4u);
    EXPECT_EQ(piece[kContextSymbols - 1], 3u);
    EXPECT_EQ(piece[kContextSymbols + 1], 2u);
  }
  EXPECT_EQ(text.stretches.back(), (std::vector<std::uint32_t>{2, 3, 5}));
}

TEST(SymbolIndexTest, NumbersSymbolsOnceAndFindsThemAfterGrowing) {
  SymbolIndex index;
  for (int i = 0; i < 5000; ++i) {
    EXPECT_EQ(index.Add(std::to_string(i)), std::make_pair(static_cast<std::uint32_t>(i), true));
  }
  EXPECT_EQ(index.Add("4321"), std::make_pair(std::uint32_t{4321}, false));
  EXPECT_EQ(index.Find("0"), std::uint32_t{0});
  EXPECT_EQ(index.Find("4999"), std::uint32_t{4999});
  EXPECT_EQ(index.Find("5000"), std::nullopt);
  EXPECT_EQ(index.Find(""), std::nullopt);
  EXPECT_EQ(index.Size(), 5000u);
  // An index over symbols of its own looks into them where they stand.
  const std::vector<std::string> symbols = index.TakeSymbols();
  const SymbolIndex rebuilt(symbols);
  EXPECT_EQ(rebuilt.Find("1234"), std::uint32_t{1234});
  EXPECT_EQ(SymbolIndex().Find("1"), std::nullopt);
}

TEST(SymbolTextWriterTest, EachLineGivesALineOfTheLettersOfItsSymbols) {
  struct Case {
    SymbolForm form;
    std::vector<std::string> inputs;
    std::string output;  // up to the line that differs from the reading, if one does
    std::uint64_t fault_line;
  };
  // Read as: a -> E, b -> T, 12 -> E, 7 -> ' ', bb -> T.
  const std::vector<Case> cases = {
      {SymbolForm::kChars, {"ab a\r\n\r\n \tba"}, "ETE\n\nTE\n", 0},
      {SymbolForm::kChars, {"ab", "ba\n"}, "ET\nTE\n", 0},
      {SymbolForm::kWords, {"12 7 bb\n\n7\n"}, "E T\n\n \n", 0},
      {SymbolForm::kChars, {"ab\nac"}, "ET\n", 2},
      {SymbolForm::kWords, {"12\n12 7\n\xff"}, "E\nE \n", 3},
      {SymbolForm::kWords, {"12", "13"}, "E\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inputs.front());
    const bool chars = c.form == SymbolForm::kChars;
    StringSink sink;
    // The writer looks into the reading's symbols, which outlive it.
    const std::vector<std::string> symbols =
        chars ? std::vector<std::string>{"a", "b"} : std::vector<std::string>{"12", "7", "bb"};
    SymbolTextWriter writer(
        c.form, symbols,
        chars ? std::vector<std::string>{"E", "T"} : std::vector<std::string>{"E", " ", "T"}, sink);
    bool sound = true;
    for (const std::string& input : c.inputs) {
      writer.BeginInput();
      sound = writer.Feed(input) && writer.EndInput();
      if (!sound) break;
    }
    EXPECT_EQ(sound, c.fault_line == 0);
    EXPECT_EQ(sink.Bytes(), c.output);
    if (!sound) {
      EXPECT_EQ(writer.FaultLine(), c.fault_line);
    }
  }
}

}  // namespace
}  // namespace homofon::attack
