// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace homofon::cli {

namespace {

// The UTF-8 bytes of the character that Escape puts in place of input it cannot read.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// Value refuses at this depth. The outermost value has depth 0 and each array or object adds one,
// so 63 nested arrays can hold a number, while a 64th can only be empty. Nested values are read by
// recursion, so this also bounds the stack that a text can use.
constexpr int kDeepest = 64;

// The length of the valid UTF-8 sequence at the start of `bytes`: 0 when
// there is none, and nothing when `bytes` ends before it could tell.
std::optional<std::size_t> ValidSequence(std::string_view bytes) {
  // char may be signed, so bytes are compared as unsigned. `bytes` must not be empty, since
  // byte(0) is read at once; both callers test for the end first.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // These bounds apply to the second byte only; later ones take 80 to BF. A second byte below A0
  // after E0, or below 90 after F0, would spell a shorter character in a longer form, and one
  // above 8F after F4 would pass U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // C0 and C1 could only begin overlong forms, 80 to BF are continuation bytes, and F5 upwards
  // would pass U+10FFFF, so all of these end in the 0 below.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Bytes are judged in order, so a wrong byte wins over a missing one: E2 41 gives 0, while E2
    // 82 gives nothing, because a third byte could still complete it.
    if (i >= bytes.size()) return std::nullopt;
    const unsigned char next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

// Appends `bytes`, escaped, to `out`; returns the bytes taken, which is
// fewer than all only when `bytes` ends inside a sequence and `whole` is
// false.
std::size_t Escape(std::string_view bytes, std::string& out, bool whole) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        default: {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        }
      }
      ++i;
      continue;
    }
    const std::optional<std::size_t> length = ValidSequence(bytes.substr(i));
    // At most three bytes are left here, and they fit so far. Without `whole` they stay with the
    // caller, who may get the rest later; with it they become a single U+FFFD.
    if (!length) {
      if (!whole) return i;
      out += kReplacement;
      return bytes.size();
    }
    // Only the one bad byte is replaced, and reading goes on right after it: E2 41 gives U+FFFD
    // and then 'A'.
    if (*length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    out.append(bytes.substr(i, *length));
    i += *length;
  }
  return i;
}

// A recursive descent reader over a view, so the text must outlive the parser. at_ is the next
// unread byte; it only moves forward and never passes the end, which the substr calls rely on. The
// first error ends the reading and is handed up unchanged through the nested calls. Value does not
// skip white space itself: its callers call Space before it.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  Expected<JsonValue> Document(bool first_line) {
    Space();
    Expected<JsonValue> value = Value(0);
    if (!value) return value;
    // Newlines are left out of this loop on purpose: with `first_line` a newline here ends the
    // reading whatever follows, and Space would run past it into the next line's value.
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r')) {
      ++at_;
    }
    if (at_ < text_.size() && !(first_line && text_[at_] == '\n')) {
      Space();
      if (at_ < text_.size()) return tl::unexpected(Refuse("something after the value"));
    }
    return value;
  }

 private:
  Error Refuse(const std::string& what) const {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    return {ErrorKind::kInput,
            "not JSON at line " + std::to_string(line) + ", column " + std::to_string(column) +
                ": " + what,
            std::nullopt};
  }

  void Space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  // Moves at_ only on a match, so callers can try one word after another. What follows the word is
  // not looked at: `truex` reads as true, and the caller then refuses the x.
  bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  Expected<JsonValue> Value(int depth) {
    if (depth >= kDeepest) return tl::unexpected(Refuse("nested too deep"));
    if (at_ >= text_.size()) return tl::unexpected(Refuse("it ends where a value should be"));
    JsonValue value;
    const char c = text_[at_];
    if (c == '{') return Object(depth);
    if (c == '[') return Array(depth);
    if (c == '"') {
      Expected<std::string> string = String();
      if (!string) return tl::unexpected(string.error());
      value.kind = JsonValue::Kind::kString;
      value.string = std::move(*string);
      return value;
    }
    if (Literal("true")) {
      value.kind = JsonValue::Kind::kBool;
      value.boolean = true;
      return value;
    }
    if (Literal("false")) {
      value.kind = JsonValue::Kind::kBool;
      return value;
    }
    // A new JsonValue is already kNull.
    if (Literal("null")) return value;
    if (c == '-' || (c >= '0' && c <= '9')) return Number();
    return tl::unexpected(Refuse("not a value"));
  }

  // Walks the JSON grammar first and converts afterwards, because strtod alone would also take
  // forms that JSON lacks, such as hexadecimal or `inf`. Value has already seen a '-' or a digit,
  // so text_[at_] can be read.
  Expected<JsonValue> Number() {
    const std::size_t begin = at_;
    const auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (text_[at_] == '-') ++at_;
    // A leading zero stands alone: in `01` the number ends after the 0, and the caller refuses the
    // 1.
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      return tl::unexpected(Refuse("a number without digits"));
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return tl::unexpected(Refuse("a number without digits after its point"));
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return tl::unexpected(Refuse("a number without digits in its exponent"));
    }
    JsonValue value;
    value.kind = JsonValue::Kind::kNumber;
    // strtod needs a closing null, which a view does not promise, hence the copy.
    value.number = std::strtod(std::string(text_.substr(begin, at_ - begin)).c_str(), nullptr);
    // A number such as 1e999 overflows to infinity, which JsonNumber could not write back as a
    // number.
    if (!std::isfinite(value.number)) return tl::unexpected(Refuse("a number out of range"));
    return value;
  }

  // Four hex digits of a \u escape.
  std::optional<std::uint32_t> Hex4() {
    // Checked once for all four digits, so the loop needs no test for the end.
    if (at_ + 4 > text_.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = text_[at_++];
      value <<= 4;
      if (h >= '0' && h <= '9') {
        value |= static_cast<std::uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        value |= static_cast<std::uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        value |= static_cast<std::uint32_t>(h - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return value;
  }

  // String passes no surrogates and nothing above 0x10FFFF, so four bytes are enough. For example,
  // 0x1F600 becomes F0 9F 98 80.
  static void AppendUtf8(std::uint32_t c, std::string& out) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  // Must be called with at_ on the opening quote, as Value and Object check, and leaves it just
  // past the closing one. The result is the decoded text, not the escapes as written.
  Expected<std::string> String() {
    ++at_;  // the opening quote
    std::string out;
    for (;;) {
      if (at_ >= text_.size()) return tl::unexpected(Refuse("a string that does not end"));
      const unsigned char c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return out;
      }
      if (c < 0x20) return tl::unexpected(Refuse("a control character inside a string"));
      if (c >= 0x80) {
        const std::optional<std::size_t> length = ValidSequence(text_.substr(at_));
        // Unlike Escape, the reader repairs nothing: a sequence cut short by the end of the text
        // is refused just like a wrong one.
        if (!length || *length == 0) return tl::unexpected(Refuse("not valid UTF-8"));
        out.append(text_.substr(at_, *length));
        at_ += *length;
        continue;
      }
      ++at_;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_ >= text_.size()) return tl::unexpected(Refuse("a string that does not end"));
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::optional<std::uint32_t> unit = Hex4();
          if (!unit) return tl::unexpected(Refuse("a \\u escape without four hex digits"));
          std::uint32_t code = *unit;
          if (code >= 0xDC00 && code <= 0xDFFF) {
            return tl::unexpected(Refuse("a low surrogate without a high one"));
          }
          if (code >= 0xD800 && code <= 0xDBFF) {
            if (!Literal("\\u")) return tl::unexpected(Refuse("a high surrogate alone"));
            const std::optional<std::uint32_t> low = Hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) {
              return tl::unexpected(Refuse("a high surrogate without a low one"));
            }
            // Each half carries ten bits, counted from 0x10000. D83D and DE00 give 0x10000 +
            // 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
          }
          AppendUtf8(code, out);
          break;
        }
        default:
          return tl::unexpected(Refuse("an unknown escape"));
      }
    }
  }

  Expected<JsonValue> Array(int depth) {
    ++at_;
    JsonValue value;
    value.kind = JsonValue::Kind::kArray;
    Space();
    // Only here may ']' come without an item before it. After a comma Value meets the bracket and
    // refuses it, so `[1,]` is an error.
    if (Literal("]")) return value;
    for (;;) {
      Space();
      Expected<JsonValue> item = Value(depth + 1);
      if (!item) return item;
      value.items.push_back(std::move(*item));
      Space();
      if (Literal("]")) return value;
      if (!Literal(",")) return tl::unexpected(Refuse("an array item not followed by ',' or ']'"));
    }
  }

  Expected<JsonValue> Object(int depth) {
    ++at_;
    JsonValue value;
    value.kind = JsonValue::Kind::kObject;
    Space();
    if (Literal("}")) return value;
    for (;;) {
      Space();
      if (at_ >= text_.size() || text_[at_] != '"') {
        return tl::unexpected(Refuse("a member without a name in quotes"));
      }
      Expected<std::string> name = String();
      if (!name) return tl::unexpected(name.error());
      if (value.Member(*name)) return tl::unexpected(Refuse("the name \"" + *name + "\" twice"));
      Space();
      if (!Literal(":")) return tl::unexpected(Refuse("a name not followed by ':'"));
      Space();
      Expected<JsonValue> member = Value(depth + 1);
      if (!member) return member;
      value.members.push_back(JsonMember{std::move(*name), std::move(*member)});
      Space();
      if (Literal("}")) return value;
      if (!Literal(",")) return tl::unexpected(Refuse("a member not followed by ',' or '}'"));
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  // With `whole` set everything is taken, so the returned count is of no use here.
  Escape(text, out, true);
  out += '"';
  return out;
}

std::string JsonNumber(double value, int decimals) {
  // JSON has no way to write NaN or infinity.
  if (!std::isfinite(value)) return "null";
  char number[64];
  std::snprintf(number, sizeof number, "%.*f", decimals, value);
  return number;
}

// Between calls partial_ holds at most the three bytes of an unfinished sequence. If C3 ends one
// piece and A9 starts the next, the first call keeps C3 back and the second escapes C3 A9
// together.
void JsonStringSink::Write(std::string_view bytes) {
  std::string out;
  if (!partial_.empty()) {
    partial_.append(bytes);
    const std::string joined = std::move(partial_);
    // A moved-from string has no promised content, so it is emptied explicitly.
    partial_.clear();
    const std::size_t taken = Escape(joined, out, false);
    partial_ = joined.substr(taken);
  } else {
    const std::size_t taken = Escape(bytes, out, false);
    partial_ = std::string(bytes.substr(taken));
  }
  if (!out.empty()) next_.Write(out);
}

// Must be called after the last Write, or a sequence still held in partial_ is lost. With nothing
// held it writes nothing.
void JsonStringSink::Finish() {
  if (partial_.empty()) return;
  std::string out;
  Escape(partial_, out, true);
  partial_.clear();
  next_.Write(out);
}

// Takes the first match, which is the only one in a value that the parser built. A value that is
// not an object has no members there and gives null. The pointer leads into `members` and is good
// only while that vector stays unchanged.
const JsonValue* JsonValue::Member(std::string_view name) const {
  for (const auto& [member, value] : members) {
    if (member == name) return &value;
  }
  return nullptr;
}

// The result holds its own copies of all strings, so `text` need not outlive it.
Expected<JsonValue> ParseJson(std::string_view text, bool first_line) {
  return Parser(text).Document(first_line);
}

}  // namespace homofon::cli
