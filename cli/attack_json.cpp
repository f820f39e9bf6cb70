// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/attack_json.h"

#include "cli/attack_key.h"

namespace homofon::cli {

namespace {

// The name of plaintext symbol `plain` (a number, or kNull).
std::string PlainName(const std::vector<std::string>& names, int plain) {
  // The null marker is tested before the range check, which would otherwise give it "?" or some
  // letter's name. Other numbers outside the list become "?".
  if (plain == attack::kNull) return std::string(kNullName);
  return plain >= 0 && static_cast<std::size_t>(plain) < names.size()
             ? names[static_cast<std::size_t>(plain)]
             : std::string("?");
}

// A JSON array of strings: the comma goes before each item but the first, so no items give "[]".
std::string Strings(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + JsonString(items[i]);
  return out + "]";
}

std::string ScoreOf(const attack::ReadingEvidence& evidence, const ReportNouns& nouns) {
  return "{\"bits\":" + JsonNumber(evidence.bits_per_character, 3) +
         ",\"language_bits\":" + JsonNumber(evidence.expected_bits_per_character, 3) +
         ",\"per\":" + JsonString(nouns.scored_unit) + "}";
}

// "letters": plaintext symbol -> its cipher symbols by falling count, and
// "symbols": cipher symbol -> the plaintext symbol and its places.
std::string KeyOf(const attack::Cipher& cipher, const std::vector<int>& reading,
                  const std::vector<std::string>& names) {
  // One list more than there are names: the list at index names.size() holds the nulls.
  const std::vector<std::vector<std::size_t>> by_plain =
      SymbolsByPlain(cipher, reading, names.size());
  std::string letters = "{";
  for (std::size_t p = 0; p < by_plain.size(); ++p) {
    // The nulls get an entry only when there are some, while a letter that no cipher symbol stands
    // for keeps its entry with an empty array.
    if (p == names.size() && by_plain[p].empty()) break;
    std::vector<std::string> symbols;
    for (const std::size_t s : by_plain[p]) symbols.push_back(cipher.symbols[s]);
    letters += (p ? "," : "") + JsonString(p < names.size() ? names[p] : std::string(kNullName)) +
               ":" + Strings(symbols);
  }
  letters += "}";
  std::string symbols = "{";
  // Stops at the shorter of the two lists, so a reading that lacks entries leaves the last symbols
  // out instead of reading past its end.
  for (std::size_t s = 0; s < cipher.symbols.size() && s < reading.size(); ++s) {
    symbols += (s ? "," : "") + JsonString(cipher.symbols[s]) +
               ":{\"letter\":" + JsonString(PlainName(names, reading[s])) +
               ",\"count\":" + std::to_string(cipher.counts[s]) + "}";
  }
  symbols += "}";
  return "{\"letters\":" + letters + ",\"symbols\":" + symbols + "}";
}

}  // namespace

const char* ProgramVersion() { return HOMOFON_VERSION; }

// Content and sink are held by reference, so both must outlive the report.
JsonReport::JsonReport(const ReportContent& content, ByteSink& out)
    : content_(content), out_(out), text_(out) {}

// Gathers the head in one string and writes it in one go, leaving the object open inside the
// string value of "reading". The cipher, settings, outcome and plain_names pointers of the content
// are followed unchecked, so they must be set by now.
void JsonReport::Begin() {
  const attack::Cipher& cipher = *content_.cipher;
  const attack::SearchSettings& settings = *content_.settings;
  const attack::AttackOutcome& outcome = *content_.outcome;
  const std::vector<std::string>& names = *content_.plain_names;
  const ReportFacts& facts = content_.facts;
  std::string head = "{\"version\":" + JsonString(ProgramVersion());
  head += ",\"inputs\":" + Strings(content_.inputs);
  head += ",\"symbols\":" + JsonString(content_.symbols);
  head += ",\"language\":" + JsonString(content_.language);
  head += ",\"plain\":" + (content_.plain.empty() ? "null" : JsonString(content_.plain));
  head += ",\"seed\":" + std::to_string(settings.seed);
  head += ",\"effort\":" + JsonString(content_.effort);
  head += ",\"runs\":" + std::to_string(outcome.search.runs);
  head += ",\"moves\":" + std::to_string(outcome.search.moves);
  head += ",\"seconds\":" + JsonNumber(std::chrono::duration<double>(content_.searched).count(), 3);
  // This count and the next are the two sides of the multiplicity: 50 symbols in 400 places give
  // 0.125. A cipher without places gets 0, which avoids dividing by zero.
  head += ",\"distinct\":" + std::to_string(cipher.symbols.size());
  head += ",\"places\":" + std::to_string(cipher.total);
  // As solvers count it: distinct symbols for each place.
  head += ",\"multiplicity\":" + JsonNumber(cipher.total == 0
                                                ? 0.0
                                                : static_cast<double>(cipher.symbols.size()) /
                                                      static_cast<double>(cipher.total),
                                            4);
  head += ",\"score\":" + ScoreOf(outcome.evidence, content_.nouns);
  head += ",\"agreement\":" + (outcome.search.agreement ? JsonNumber(*outcome.search.agreement, 3)
                                                        : std::string("null"));
  // VerdictWords gives the words as they follow the verdict's name on the report line, so the
  // punctuation that joins them there is taken off for a field of its own.
  std::string detail = VerdictWords(facts, content_.nouns);
  if (detail.rfind(": ", 0) == 0) detail.erase(0, 2);
  // Drops the two characters in front and the closing one: " (too short)" has 12 characters, and
  // the 9 from index 2 on are "too short".
  if (detail.rfind(" (", 0) == 0 && detail.back() == ')')
    detail = detail.substr(2, detail.size() - 3);
  head += ",\"verdict\":{\"name\":" + JsonString(attack::VerdictName(facts.confidence)) +
          ",\"reason\":" + (detail.empty() ? std::string("null") : JsonString(detail)) +
          ",\"hint\":" + (facts.hint.empty() ? std::string("null") : JsonString(facts.hint)) + "}";
  // Whether there was a crib is judged by the one the search was given, but the text written is
  // the one in the content, as the user gave it.
  if (settings.crib.empty()) {
    head += ",\"crib\":null";
  } else {
    // crib_at counts from 0 and the report from 1, so a crib at the very start is written as 1;
    // without a place it is null.
    head += ",\"crib\":{\"text\":" + JsonString(content_.crib) +
            ",\"placed\":" + (outcome.search.crib_placed ? "true" : "false") + ",\"at\":" +
            (outcome.search.crib_at ? std::to_string(*outcome.search.crib_at + 1)
                                    : std::string("null")) +
            "}";
  }
  head += ",\"fixed\":{";
  for (std::size_t i = 0; i < settings.fixed.size(); ++i) {
    // The first of the pair is an index into cipher.symbols, used unchecked; the second goes
    // through PlainName, so a symbol fixed as a null is named too.
    const auto& [symbol, plain] = settings.fixed[i];
    head += (i ? "," : "") + JsonString(cipher.symbols[symbol]) + ":" +
            JsonString(PlainName(names, plain));
  }
  head += "}";
  std::vector<std::string> nulls;
  // Needs a reading with an entry for each cipher symbol, as there is no bound on its length here.
  for (std::size_t s = 0; s < cipher.symbols.size(); ++s) {
    if (outcome.search.reading[s] == attack::kNull) nulls.push_back(cipher.symbols[s]);
  }
  head += ",\"nulls\":" + Strings(nulls);
  if (content_.transforms.empty()) {
    head += ",\"transform\":null";
  } else {
    head += ",\"transform\":{\"chain\":" + Strings(content_.transforms) +
            ",\"reading_as_written\":" + JsonString(content_.reading_as_written) + "}";
  }
  head += ",\"key\":" + KeyOf(cipher, outcome.search.reading, names);
  // Opens the string that the pieces sent to Text() fill; EndReading writes its closing quote.
  head += ",\"reading\":\"";
  out_.Write(head);
}

// The escaping sink is finished first, since whatever it writes belongs inside the string that the
// quote closes.
void JsonReport::EndReading() {
  text_.Finish();
  out_.Write("\"");
}

// The first call opens the "readings" array and later ones only put a comma, so EndReading must
// come before the first and EndOther between two. `number` must be an index of the search's
// alternatives; where it has no evidence, the score is null.
void JsonReport::BeginOther(std::size_t number) {
  const attack::AttackOutcome& outcome = *content_.outcome;
  std::string head = others_begun_ ? "," : ",\"readings\":[";
  others_begun_ = true;
  head += "{\"score\":" +
          (number < outcome.alternative_evidence.size()
               ? ScoreOf(outcome.alternative_evidence[number], content_.nouns)
               : std::string("null")) +
          ",\"key\":" +
          KeyOf(*content_.cipher, outcome.search.alternatives[number], *content_.plain_names) +
          ",\"reading\":\"";
  out_.Write(head);
}

// Closes the text and its object but leaves the array open, for another BeginOther or for End.
void JsonReport::EndOther() {
  text_.Finish();
  out_.Write("\"}");
}

// Closes the array only if BeginOther opened it: a report without other readings has no "readings"
// field at all. The newline keeps several reports one to a line.
void JsonReport::End() { out_.Write(std::string(others_begun_ ? "]" : "") + "}\n"); }

// Has no "key", so ParseKey refuses such a report when it is given as a key.
std::string FailedReport(const std::string& input, const std::string& why, int status) {
  return "{\"version\":" + JsonString(ProgramVersion()) + ",\"inputs\":[" + JsonString(input) +
         "],\"error\":" + JsonString(why) + ",\"status\":" + std::to_string(status) + "}\n";
}

}  // namespace homofon::cli
