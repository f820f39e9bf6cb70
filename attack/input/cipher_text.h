// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text/text.h"

namespace homofon::attack {

// A message enciphered with a key that is not known, as the attack keeps it:
// every distinct code with how often the whole text holds it, and a sample of
// the text, in lines of code numbers, whose size does not grow with the
// text's. The sample is the text's first kSampleGroups groups (whole lines
// but for the last, an empty line after an empty line left out), then, as an
// input of their own, pieces of line round the first few places of each code
// that the start does not hold, so that the search can read it too.
struct CipherText {
  std::vector<Text> codes;            // distinct codes, numbered in order of first appearance
  std::vector<std::uint64_t> counts;  // how often each code occurs in the whole text
  using Line = std::vector<std::uint16_t>;
  std::vector<std::vector<Line>> inputs;  // the sample: its lines of code numbers
  std::uint64_t total_groups = 0;         // groups in the whole text

  // Groups in the sample.
  std::size_t Groups() const;
};

// How much of the text the sample keeps: its start, and for each code that
// the start does not hold, up to kPlacesKept places with kContextGroups
// groups either side (within their line). The search anneals on the first
// few thousand groups, but a crib may stand anywhere, so the start is kept
// as long as it stays a few megabytes: a million groups, or 65,536 lines
// (a line of the sample costs some fifty bytes beside its groups).
inline constexpr std::size_t kSampleGroups = std::size_t{1} << 20;
inline constexpr std::size_t kSampleLines = std::size_t{1} << 16;
inline constexpr std::size_t kPlacesKept = 4;
inline constexpr std::size_t kContextGroups = 12;

enum class CipherFault {
  kNone,
  kInvalidUtf8,   // input `input`, line `line`, byte `byte_offset` of the input
  kMixedLengths,  // input `input`, line `line` holds `count` characters, not groups of three
  kTooManyCodes,  // input `input`, line `line` holds the 283rd distinct code
  kNoGroup,       // not one complete group in any input
};

struct CipherReading {
  CipherText text;
  CipherFault fault = CipherFault::kNone;
  std::size_t input = 0;
  std::uint64_t line = 0;
  std::uint64_t byte_offset = 0;
  std::uint64_t count = 0;  // characters of the line, for kMixedLengths
};

class GroupStream;

// Reads the inputs of an attack one after another, each in pieces of any size
// as they come from a file or a pipe (UTF-8, a leading byte-order mark
// skipped; lines end as the decoder ends them), into groups of three
// characters, in memory bounded whatever the text. A key has 282 codes, all
// of three characters, so a line whose length is not a multiple of three, or
// more than 282 distinct groups, is not a text of this cipher: the first such
// fault stops the reading.
class CipherTextReader {
 public:
  CipherTextReader() : CipherTextReader(kSampleGroups, kSampleLines) {}
  // A start of at most `start_groups` groups in `start_lines` lines: tests
  // look at the rest of the sample with a small one.
  CipherTextReader(std::size_t start_groups, std::size_t start_lines);
  ~CipherTextReader();
  CipherTextReader(const CipherTextReader&) = delete;
  CipherTextReader& operator=(const CipherTextReader&) = delete;

  // The next input begins.
  void BeginInput();
  // The next piece of the current input; false once a fault is found.
  bool Feed(std::string_view piece);
  // The current input has ended; false once a fault is found.
  bool EndInput();
  // After the last input: the codes, their counts and the sample, or the
  // fault (kNoGroup when no input held a group).
  CipherReading Finish();

 private:
  friend class GroupStream;
  void Group(const std::array<char32_t, 3>& group, std::uint64_t line);
  void LineEnd();
  void Stop(CipherFault fault, std::uint64_t line, std::uint64_t count = 0);
  // After the stream took a piece or ended (`stream_sound`: it found no
  // fault): whether the reading goes on.
  bool Settle(bool stream_sound);

  CipherReading reading_;
  std::unique_ptr<GroupStream> stream_;
  std::unordered_map<std::uint64_t, std::uint16_t> numbers_;
  std::vector<bool> in_start_;             // by code: the sample's start holds it
  std::vector<std::uint8_t> places_kept_;  // by code: places kept after the start
  std::size_t start_groups_;               // the most groups the start takes
  std::size_t start_lines_;                // the most lines the start takes
  std::size_t sample_groups_ = 0;          // groups of the sample's start
  std::size_t sample_lines_ = 0;           // lines of the sample's start
  bool start_full_ = false;                // the sample's start is complete
  bool last_line_empty_ = false;
  CipherText::Line line_;                               // the current line, while the start lasts
  std::array<std::uint16_t, kContextGroups> before_{};  // the last groups of the line
  std::size_t before_count_ = 0;
  CipherText::Line piece_;      // a piece round a kept place, being read
  std::size_t after_left_ = 0;  // groups still to go into it
  std::vector<CipherText::Line> pieces_;
};

// The whole of each input at once, as CipherTextReader reads them.
CipherReading ReadCipherText(const std::vector<std::string_view>& inputs);

}  // namespace homofon::attack
