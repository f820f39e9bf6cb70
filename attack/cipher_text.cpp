// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/cipher_text.h"

#include <map>

#include "core/key/code_tables.h"
#include "core/text/line_list.h"

namespace homofon::attack {

namespace {

// The line, from 1, that the character after `text` stands on, with lines
// ended as the line list ends them (CR LF is one end).
std::uint64_t LineAfter(TextView text) {
  std::uint64_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsLineBreak(text[i])) continue;
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') ++i;
    ++line;
  }
  return line;
}

}  // namespace

std::size_t CipherText::Groups() const {
  std::size_t groups = 0;
  for (const auto& input : inputs) {
    for (const Line& line : input) groups += line.size();
  }
  return groups;
}

CipherReading ReadCipherText(const std::vector<std::string_view>& inputs) {
  CipherReading reading;
  CipherText& text = reading.text;
  std::map<Text, std::uint16_t> numbers;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::string_view bytes = inputs[i];
    std::uint64_t skipped = 0;
    if (bytes.starts_with("\xEF\xBB\xBF")) {
      bytes.remove_prefix(3);
      skipped = 3;
    }
    const Expected<Text> decoded = DecodeUtf8(bytes);
    if (!decoded) {
      const std::size_t invalid = *decoded.error().where;
      reading.fault = CipherFault::kInvalidUtf8;
      reading.input = i;
      reading.line = LineAfter(DecodeUtf8(bytes.substr(0, invalid)).value());
      reading.byte_offset = invalid + skipped;
      return reading;
    }
    std::vector<CipherText::Line>& lines = text.inputs.emplace_back();
    const std::vector<Text> all_lines = MemoryLineList(*decoded).Lines();
    for (std::size_t l = 0; l < all_lines.size(); ++l) {
      const Text& line = all_lines[l];
      if (line.size() % kCodeColumns != 0) {
        reading.fault = CipherFault::kMixedLengths;
        reading.input = i;
        reading.line = l + 1;
        reading.count = line.size();
        return reading;
      }
      CipherText::Line& codes = lines.emplace_back();
      for (std::size_t at = 0; at < line.size(); at += kCodeColumns) {
        const Text group = line.substr(at, kCodeColumns);
        const auto [found, added] =
            numbers.emplace(group, static_cast<std::uint16_t>(numbers.size()));
        if (added) {
          if (numbers.size() > static_cast<std::size_t>(kCodeCount)) {
            reading.fault = CipherFault::kTooManyCodes;
            reading.input = i;
            reading.line = l + 1;
            return reading;
          }
          text.codes.push_back(group);
          text.counts.push_back(0);
        }
        ++text.counts[found->second];
        codes.push_back(found->second);
      }
    }
  }
  if (text.codes.empty()) reading.fault = CipherFault::kNoGroup;
  return reading;
}

}  // namespace homofon::attack
