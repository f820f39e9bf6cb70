// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/left_out_report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/command_support.h"
#include "core/text/text.h"

namespace homofon::cli {

namespace {

std::string Place(const InputPlace& place, bool several_inputs) {
  std::string text = "the first ";
  if (several_inputs) text += "in " + place.input + " ";
  return text + "on line " + std::to_string(place.where.line) + ", column " +
         std::to_string(place.where.column);
}

// Covers control characters, the no-break space, the soft hyphen, the typographic spaces,
// zero-width and direction marks, line and paragraph separators and the byte order mark. The plain
// space, 0x20, passes and is shown in quotes.
bool Invisible(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xA0 || c == 0xAD ||
         (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || c == 0xFEFF;
}

}  // namespace

std::string ShowCharacter(char32_t c) {
  if (Invisible(c)) {
    // The longest Unicode value, U+10FFFF, takes 9 bytes with its terminator. Short values are
    // padded to four digits: a tab becomes U+0009.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return code;
  }
  return "'" + EncodeUtf8(Text(1, c)) + "'";
}

void AddLeftOut(LeftOutTotals& totals, char32_t c, std::uint64_t count) {
  // Looked up before the size is tested, so a character already in a full map keeps its exact
  // count and only new ones go into the common sum.
  if (const auto counted = totals.characters.find(c); counted != totals.characters.end()) {
    counted->second += count;
  } else if (totals.characters.size() < kCountedCharacters) {
    totals.characters.emplace(c, count);
  } else {
    totals.other_characters += count;
  }
}

std::optional<std::string> FormatLeftOut(const LeftOutTotals& totals, bool several_inputs) {
  std::vector<std::string> parts;
  std::uint64_t characters = totals.other_characters;
  for (const auto& [c, count] : totals.characters) characters += count;
  if (characters > 0) {
    // The map is ordered by character, so a copy is sorted by count. The stable sort leaves equal
    // counts in character order, which keeps the line the same from run to run.
    std::vector<std::pair<char32_t, std::uint64_t>> most(totals.characters.begin(),
                                                         totals.characters.end());
    std::stable_sort(most.begin(), most.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string part = CountOf(characters, "character", "characters") + " not in the alphabet: ";
    for (std::size_t i = 0; i < std::min(most.size(), kReportedCharacters); ++i) {
      if (i > 0) part += ", ";
      part += ShowCharacter(most[i].first) + " (" + std::to_string(most[i].second) + ")";
    }
    // The dots say that the named counts do not add up to the total, either because more than
    // three characters were counted or because some were only summed together.
    if (most.size() > kReportedCharacters || totals.other_characters > 0) part += ", ...";
    parts.push_back(part);
  }
  // A count without a recorded place is skipped, as the place is dereferenced below.
  if (totals.unmatched_groups > 0 && totals.first_unmatched) {
    parts.push_back(CountOf(totals.unmatched_groups, "group that matches no code",
                            "groups that match no code") +
                    ", " + Place(*totals.first_unmatched, several_inputs));
  }
  if (totals.incomplete_groups > 0 && totals.first_incomplete) {
    parts.push_back(CountOf(totals.incomplete_groups, "incomplete group at the end of a line",
                            "incomplete groups at the ends of lines") +
                    ", " + Place(*totals.first_incomplete, several_inputs));
  }
  if (parts.empty()) return std::nullopt;
  std::string line = "left out ";
  for (std::size_t i = 0; i < parts.size(); ++i) line += (i > 0 ? "; " : "") + parts[i];
  return line;
}

}  // namespace homofon::cli
