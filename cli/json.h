// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/error/error.h"
#include "core/text/byte_sink.h"

// JSON (RFC 8259) as the attack's report writes it and as --start reads a
// report back: strings escaped as the RFC asks, and a reader strict enough
// for a file that anyone may hand in.
namespace homofon::cli {

// `text` as a JSON string, quotes and all: '"', '\' and the control
// characters escaped, and any byte that is not UTF-8 written as U+FFFD, so
// that what is written is always valid JSON.
std::string JsonString(std::string_view text);

// A number as JSON writes it: no exponent, `decimals` places.
std::string JsonNumber(double value, int decimals);

// Passes text on as the inside of a JSON string (without the quotes),
// escaped as JsonString escapes it, in pieces of any size: a UTF-8 sequence
// cut between two pieces is put together again.
class JsonStringSink final : public ByteSink {
 public:
  explicit JsonStringSink(ByteSink& next) : next_(next) {}
  void Write(std::string_view bytes) override;
  // The text has ended: a sequence cut short goes out as U+FFFD.
  void Finish();

 private:
  ByteSink& next_;
  std::string partial_;
};

struct JsonMember;

// A JSON value as read.
struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string string;  // UTF-8
  std::vector<JsonValue> items;
  // In the order written; a name given twice is refused.
  std::vector<JsonMember> members;

  // The member named `name` of an object; null when there is none.
  const JsonValue* Member(std::string_view name) const;
};

struct JsonMember {
  std::string name;
  JsonValue value;
};

// Reads one JSON value from the start of `text` (white space around it
// allowed, and nothing after it but white space or, with `first_line`,
// further lines: a file of JSON lines gives its first). Nested at most 64
// deep. The error (kInput) says what is wrong and at which line and column.
Expected<JsonValue> ParseJson(std::string_view text, bool first_line = false);

}  // namespace homofon::cli
