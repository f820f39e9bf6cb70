// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/training/training_text.h"

#include <algorithm>
#include <array>

#include "attack/training/text_folding.h"

namespace homofon::attack {

namespace {

// The no-break space is in the list, so a cell of a page that holds nothing but "&#160;" trims to
// nothing and makes no passage.
bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\r' || c == U'\n' || c == 0xA0;
}

TextView Trimmed(TextView text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

// The views point into `text`, which must outlive them. An empty line between two others is
// returned as an empty view, a last line without a newline is returned too, and a newline at the
// very end adds no empty line after it: "a\n\nb\n" gives "a", "" and "b". A '\r' before the
// newline stays on its line.
std::vector<TextView> Lines(TextView text) {
  std::vector<TextView> lines;
  while (!text.empty()) {
    const std::size_t end = text.find(U'\n');
    lines.push_back(text.substr(0, end));
    if (end == TextView::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Ends a passage: its trimmed text is added to `passages` unless nothing is left, and the buffer
// is emptied for the caller to fill again. `kept` is a view into `passage`, so the copy has to be
// made before the clear.
void Keep(Text& passage, std::vector<Text>& passages) {
  const TextView kept = Trimmed(passage);
  if (!kept.empty()) passages.emplace_back(kept);
  passage.clear();
}

bool Equals(TextView text, std::string_view ascii) {
  // The sizes are compared first because std::equal reads as many characters of `ascii` as `text`
  // has.
  return text.size() == ascii.size() && std::equal(text.begin(), text.end(), ascii.begin());
}

bool OneOf(TextView name, std::initializer_list<std::string_view> names) {
  return std::any_of(names.begin(), names.end(),
                     [&](std::string_view n) { return Equals(name, n); });
}

std::vector<Text> Sayings(TextView text) {
  std::vector<Text> passages;
  Text passage;
  for (const TextView line : Lines(text)) {
    // Trimming lets "%\r" or an indented "%" separate too, while a "%" with other text on its line
    // is part of a passage.
    if (Equals(Trimmed(line), "%")) {
      Keep(passage, passages);
      continue;
    }
    passage += line;
    // Lines() took the newline off; without it the last word of a line would join the first of the
    // next.
    passage += U'\n';
  }
  // The last passage has no "%" after it when the file ends with its text.
  Keep(passage, passages);
  return passages;
}

// The character an entity such as "&amp;" or "&#261;" stands for; a space
// for one not known, 0 when `text` holds no entity.
char32_t Entity(TextView text, std::size_t& length) {
  // `text` starts at the '&'. The ';' must stand within the next ten characters, so that a bare
  // '&' in prose does not pair with a ';' far behind it.
  const std::size_t end = text.find(U';');
  if (end == TextView::npos || end > 10) return 0;
  // Set once an entity is found and left alone where 0 is returned. For "&amp;" the ';' is at 4,
  // so the length is 5 and the name the three characters between.
  length = end + 1;
  const TextView name = text.substr(1, end - 1);
  if (!name.empty() && name[0] == U'#') {
    const bool hex = name.size() > 1 && (name[1] == U'x' || name[1] == U'X');
    char32_t value = 0;
    for (const char32_t c : name.substr(hex ? 2 : 1)) {
      int digit = -1;
      if (c >= U'0' && c <= U'9') digit = static_cast<int>(c - U'0');
      if (hex && c >= U'a' && c <= U'f') digit = static_cast<int>(c - U'a' + 10);
      if (hex && c >= U'A' && c <= U'F') digit = static_cast<int>(c - U'A' + 10);
      // The value is tested before it is multiplied, so it is at most 0x10FFFF * 16 + 15
      // afterwards and cannot overflow 32 bits. "&#261;" goes through 2, 26 and 261.
      if (digit < 0 || value > 0x10FFFF) return U' ';
      value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    // "&#0;" and "&#;" come to 0, which the caller would take for no entity at all, so they become
    // a space.
    return value > 0 && value <= 0x10FFFF ? value : U' ';
  }
  if (Equals(name, "amp")) return U'&';
  if (Equals(name, "lt")) return U'<';
  if (Equals(name, "gt")) return U'>';
  if (Equals(name, "quot")) return U'"';
  if (Equals(name, "apos") || Equals(name, "rsquo") || Equals(name, "lsquo")) return U'\'';
  return U' ';
}

// One pass without a tree of elements: characters gather in `passage`, the tags listed as blocks
// end it whether they open or close, and other tags vanish without a break, so "un<b>do</b>" reads
// "undo".
std::vector<Text> HtmlPassages(TextView text) {
  std::vector<Text> passages;
  Text passage;
  // How many elements of the skipped kinds are open, one count for all their names: a button
  // inside a nav takes it to 2 and back to 0. Text is kept at 0.
  int skipped = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = text[i];
    if (c == U'<') {
      // Comments are taken before tags because they may hold a '>' of their own. One that is never
      // closed takes the rest of the page with it.
      if (text.substr(i).starts_with(U"<!--")) {
        const std::size_t end = text.find(U"-->", i);
        i = end == TextView::npos ? text.size() : end + 3;
        continue;
      }
      const std::size_t end = text.find(U'>', i);
      // A '<' with no '>' after it ends the reading; the passage gathered so far is still kept
      // below.
      if (end == TextView::npos) break;
      TextView tag = text.substr(i + 1, end - i - 1);
      i = end + 1;
      const bool closing = !tag.empty() && tag[0] == U'/';
      if (closing) tag.remove_prefix(1);
      const bool self_closing = !tag.empty() && tag.back() == U'/';
      std::size_t name_end = 0;
      while (name_end < tag.size() && !IsSpace(tag[name_end]) && tag[name_end] != U'/') ++name_end;
      Text name(tag.substr(0, name_end));
      for (char32_t& n : name) n = LowerLatin(n);
      // What a reader of the page does not read as its prose: code, keys,
      // the page's furniture.
      if (OneOf(name, {"script", "style", "head", "header", "aside", "nav", "footer", "noscript",
                       "button", "code", "kbd", "pre", "samp", "tt", "var", "select"})) {
        if (closing) {
          // Held at 0, since a stray closing tag would otherwise leave the count at -1 and drop
          // the text after it.
          skipped = std::max(0, skipped - 1);
        } else if (!self_closing) {
          ++skipped;
        }
      }
      if (OneOf(name, {"p",       "div",     "br",         "h1",      "h2",         "h3",  "h4",
                       "h5",      "h6",      "li",         "ul",      "ol",         "td",  "th",
                       "tr",      "table",   "dd",         "dt",      "dl",         "hr",  "title",
                       "section", "article", "blockquote", "caption", "figcaption", "body"})) {
        Keep(passage, passages);
      }
      continue;
    }
    char32_t kept = c;
    std::size_t length = 1;
    if (c == U'&') {
      // The decoded character goes straight to the passage, so "&lt;" gives a '<' that is not read
      // as the start of a tag.
      kept = Entity(text.substr(i), length);
      if (kept == 0) {
        kept = c;
        length = 1;
      }
    }
    i += length;
    if (skipped == 0) passage.push_back(IsSpace(kept) ? U' ' : kept);
  }
  Keep(passage, passages);
  return passages;
}

// A dictionary entry without its apparatus. `entry` is a block of lines; a
// block that starts at the margin starts with its headword line, whose
// bracketed etymology may run on into the lines below.
Text EntryProse(const std::vector<TextView>& block) {
  // Works in two passes: the lines are joined with their attributions cut off, then the marks are
  // followed across the joined text, so that a bracket opened on one line can close on a later
  // one.
  Text prose;
  std::size_t headword_end = 0;
  for (std::size_t l = 0; l < block.size(); ++l) {
    TextView line = block[l];
    // "--Bacon." names the author of the quotation before it.
    for (std::size_t at = line.find(U"--"); at != TextView::npos; at = line.find(U"--", at + 2)) {
      // A "--" with a space or the line's end after it is a dash in the prose and stays.
      if (at + 2 < line.size() && !IsSpace(line[at + 2]) && line[at + 2] != U'-') {
        line = line.substr(0, at);
        break;
      }
    }
    prose += line;
    prose += U'\n';
    // Measured in `prose`, after the cut and with the newline, to match the index of the loop
    // below. It stays 0 for an indented block, which then loses no line.
    if (l == 0 && !line.empty() && !IsSpace(line[0])) headword_end = prose.size();
  }
  Text kept;
  int bracket = 0;
  int parenthesis = 0;
  bool backslash = false;
  bool brace = false;
  for (std::size_t i = 0; i < prose.size(); ++i) {
    const char32_t c = prose[i];
    if (c == U'\\') {
      backslash = !backslash;
      continue;
    }
    // Etymologies and sources in brackets, usage labels and Latin names in
    // parentheses: not the language's running words.
    if (c == U'[' || c == U']') {
      // Without the floor a stray ']' would leave -1, and the next '[' would only reach 0 and let
      // its content through.
      bracket = std::max(0, bracket + (c == U'[' ? 1 : -1));
      continue;
    }
    if (c == U'(' || c == U')') {
      parenthesis = std::max(0, parenthesis + (c == U'(' ? 1 : -1));
      continue;
    }
    if (c == U'{' || c == U'}') {
      brace = c == U'{';
      continue;
    }
    // Tested after the marks are counted, so that a bracket opened in the headword line still
    // hides its continuation below.
    if (i < headword_end || backslash || bracket > 0 || parenthesis > 0) continue;
    // Syllables and stress inside a braced form: "{Di*chot"o*mous*ly}".
    if (brace && (c == U'*' || c == U'"' || c == U'`')) continue;
    kept.push_back(c);
  }
  return kept;
}

std::vector<Text> DictionaryPassages(TextView text) {
  std::vector<Text> passages;
  std::vector<TextView> block;
  const auto flush = [&] {
    // Several blank lines in a row make no empty entries.
    if (block.empty()) return;
    Text prose = EntryProse(block);
    Keep(prose, passages);
    block.clear();
  };
  for (const TextView line : Lines(text)) {
    if (Trimmed(line).empty()) {
      flush();
    } else {
      block.push_back(line);
    }
  }
  flush();
  return passages;
}

std::vector<Text> Glosses(TextView text) {
  std::vector<Text> passages;
  for (const TextView line : Lines(text)) {
    // The licence heads each file, indented.
    if (line.empty() || IsSpace(line[0])) continue;
    const std::size_t bar = line.find(U" | ");
    if (bar == TextView::npos) continue;
    // The first " | " counts: "a | b | c" gives "b | c".
    Text gloss(line.substr(bar + 3));
    Keep(gloss, passages);
  }
  return passages;
}

}  // namespace

// `kind` is written only when the name is known; names are matched exactly, case included.
bool TrainingTextKindNamed(std::string_view name, TrainingTextKind& kind) {
  if (name == "sayings") {
    kind = TrainingTextKind::kSayings;
  } else if (name == "html") {
    kind = TrainingTextKind::kHtml;
  } else if (name == "dictionary") {
    kind = TrainingTextKind::kDictionary;
  } else if (name == "glosses") {
    kind = TrainingTextKind::kGlosses;
  } else {
    return false;
  }
  return true;
}

std::vector<Text> TrainingPassages(TextView text, TrainingTextKind kind) {
  switch (kind) {
    case TrainingTextKind::kSayings:
      return Sayings(text);
    case TrainingTextKind::kHtml:
      return HtmlPassages(text);
    case TrainingTextKind::kDictionary:
      return DictionaryPassages(text);
    case TrainingTextKind::kGlosses:
      return Glosses(text);
  }
  return {};
}

bool LooksEnglish(TextView passage, const std::vector<char32_t>& letters, int percent) {
  std::vector<char32_t> own;
  for (const char32_t c : letters) {
    // Lowered because the passage is compared in lower case. For a language written in A-Z alone
    // the list stays empty and the words decide.
    if (c > U'Z') own.push_back(LowerLatin(c));
  }
  static constexpr std::array<std::string_view, 33> kEnglish = {
      "the",   "and",  "of", "is",  "are",  "be",  "this", "that",   "with",     "for",   "from",
      "you",   "your", "it", "an",  "or",   "can", "will", "not",    "if",       "which", "when",
      "these", "by",   "at", "has", "have", "was", "were", "select", "selected", "click", "there"};
  std::size_t english = 0;
  std::size_t words = 0;
  std::string word;
  const auto end_word = [&] {
    if (word.empty()) return;
    ++words;
    if (std::find(kEnglish.begin(), kEnglish.end(), word) != kEnglish.end()) ++english;
    word.clear();
  };
  for (const char32_t c : passage) {
    const char32_t lower = LowerLatin(c);
    // One such letter settles it, whatever the words before it were.
    if (std::find(own.begin(), own.end(), lower) != own.end()) return false;
    if (lower >= U'a' && lower <= U'z') {
      // Anything outside a-z ends a word, so "don't" counts as two, "don" and "t".
      word.push_back(static_cast<char>(lower));
    } else {
      end_word();
    }
  }
  end_word();
  // Multiplied out to avoid rounding: at 30 percent, 3 common words of 10 pass (300 >= 300) and 2
  // do not. At 0 percent one common word is enough, and a passage without words is never English.
  return english > 0 && english * 100 >= words * static_cast<std::size_t>(percent);
}

Text DecodeLenient(std::string_view bytes) {
  Text text;
  // Enough for the whole text, as each character pushed uses up at least one byte.
  text.reserve(bytes.size());
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const Utf8Character c = ReadUtf8Character(data + at, bytes.size() - at);
    if (c.length <= 0) {
      text.push_back(kReplacementCharacter);
      // One byte on, so that the loop moves forward and picks up the next valid character.
      ++at;
    } else {
      text.push_back(c.code_point);
      at += static_cast<std::size_t>(c.length);
    }
  }
  return text;
}

}  // namespace homofon::attack
