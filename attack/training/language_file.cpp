// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/training/language_file.h"

#include <algorithm>
#include <charconv>

#include "attack/training/letter_training.h"
#include "core/text/text.h"

namespace homofon::attack {

// Reads a language's description from lines of a field name, a space and a value, in any order.
// Each line is cut off the front of the input and handed to the branch for its field, which stores
// the value or refuses it with the line's number. A repeated field replaces the earlier value,
// except that spellings add up. What must be present is checked once the input is used up.
Expected<LanguageDescription> ParseLanguageFile(std::string_view bytes) {
  LanguageDescription description;
  std::uint64_t line_number = 0;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    // Counted before empty lines are skipped, so that errors give the line's place in the file,
    // from 1.
    ++line_number;
    if (line.empty()) continue;
    const std::size_t space = line.find(' ');
    const std::string_view field = line.substr(0, space);
    const std::string_view value =
        space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    const auto refused = [&](const std::string& why) {
      return Fail(ErrorKind::kInput, why, line_number);
    };
    if (field == "code") {
      description.facts.code = std::string(value);
    } else if (field == "name") {
      description.facts.name = std::string(value);
    } else if (field == "letters") {
      const Expected<Text> capitals = DecodeUtf8(value);
      if (!capitals || capitals->empty()) return refused("letters: not UTF-8, or none");
      description.facts.letters = LettersWithCase(*capitals);
    } else if (field == "characters-needed") {
      const auto [at, error] =
          std::from_chars(value.data(), value.data() + value.size(), description.characters_needed);
      // from_chars stops at the first character that is no digit and calls that success, so
      // \"500x\" is caught only by comparing where it stopped with the end.
      if (error != std::errc() || at != value.data() + value.size()) {
        return refused("characters-needed: not a number");
      }
    } else if (field == "spell") {
      const std::size_t gap = value.find(' ');
      const Expected<Text> letter = DecodeUtf8(value.substr(0, gap));
      const Expected<Text> spelled =
          DecodeUtf8(gap == std::string_view::npos ? "" : value.substr(gap + 1));
      // A line without the second space leaves the spelling empty and is refused here; \"spell W
      // VV\" gives the letter W and the spelling VV.
      if (!letter || letter->size() != 1 || !spelled || spelled->empty()) {
        return refused("spell: a letter, a space and how it is written");
      }
      description.spellings.push_back({(*letter)[0], *spelled});
    } else if (field == "leave-out" && value.starts_with("english")) {
      description.leave_out_english = true;
      // Skips \"english\" and the space, 8 bytes; the min keeps substr from throwing when the
      // value is the bare word of 7.
      const std::string_view percent = value.substr(std::min<std::size_t>(value.size(), 8));
      const auto [at, error] = std::from_chars(percent.data(), percent.data() + percent.size(),
                                               description.english_share);
      // With no percentage from_chars reports an error too, which is passed over, and the share
      // keeps the value it had.
      if (!percent.empty() && (error != std::errc() || at != percent.data() + percent.size() ||
                               description.english_share > 100)) {
        return refused("leave-out english: a percentage after it, or none");
      }
    } else {
      return refused("not a field of a language: " + std::string(line));
    }
  }
  if (description.facts.code.empty() || description.facts.name.empty() ||
      description.facts.letters.empty()) {
    // Carries no line number, since a missing field belongs to no line.
    return Fail(ErrorKind::kInput, "a language needs its code, name and letters");
  }
  return description;
}

}  // namespace homofon::attack
