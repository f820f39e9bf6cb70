// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/training/model_builder.h"

#include <algorithm>
#include <new>

#include "attack/model/language_model.h"
#include "attack/model/letter_model.h"
#include "attack/training/letter_case.h"
#include "attack/training/letter_training.h"
#include "attack/training/model_training.h"

namespace homofon::attack {

namespace {

// Turns text, fed in pieces of any size, into the bytes of a trained model. Characters gather into
// a line and lines into a passage; a finished passage goes through the builder's Prepare, is
// dropped when empty or already seen, and otherwise reaches Take, for training or to be held out.
// Start checks the plan and picks the builder: one counts letters as they come, the other stores
// its text as character indices until Finish trains on it. LetterCensus works apart from them,
// finding a text's letters for a plan that Start can then check.
constexpr std::size_t kHoldOutEvery = 10;
// This ends a passage but does not cap it: a passage of 4,095 characters still takes a line of
// 4,095 and its line end, so one can reach 8,191.
constexpr std::size_t kLongestPassage = 4096;
// Slots for the hashes of distinct passages: half of them filled at most.
constexpr std::size_t kSeenSlots = std::size_t{1} << 23;
constexpr std::size_t kMostSeen = kSeenSlots / 2;
// What a model of Homofon text promises of its text before it has been
// measured: the most that a shipped language needs.
constexpr std::uint32_t kUnmeasuredCharactersNeeded = 600;

// True of an empty line too, since all_of holds over nothing.
bool Blank(const Text& line) {
  return std::all_of(line.begin(), line.end(),
                     [](char32_t c) { return c == U' ' || c == U'\t' || c == 0xA0; });
}

class LetterModelBuilder final : public ModelBuilder {
 public:
  LetterModelBuilder(const ModelPlan& plan, PlainForm plain)
      : ModelBuilder(plan),
        plain_(plain),
        letters_(ModelLetters(plan.language, plain)),
        folder_(Capitals(plan.language)),
        counts_(letters_.size()) {}

  Expected<BuiltModel> Finish() override {
    EndInput();
    const std::vector<std::uint64_t>& counts = counts_.Letters();
    std::uint64_t letters = 0;
    // Only the language's own letters are summed, so a symbol that ModelLetters places after them
    // does not help a text reach the minimum.
    for (std::size_t i = 0; i < plan_.language.letters.size(); ++i) letters += counts[i];
    figures_.trained = letters;
    if (letters < kFewestTrainingLetters) {
      return Fail(ErrorKind::kInput,
                  "the text has " + std::to_string(letters) +
                      " letters of the language to train on, and a model needs " +
                      std::to_string(kFewestTrainingLetters) + " at least");
    }
    const LetterModel model = TrainLetterModel(plan_.language, plain_, counts_, held_out_);
    figures_.held_out_bits = model.expected_cost / 256.0 / kLetterCostScale;
    return BuiltModel{SerializeLetterModel(model), figures_};
  }

 protected:
  Text Prepare(const Text& passage) const override { return folder_.Fold(passage); }

  void Take(const Text& prepared, bool held_out) override {
    if (!held_out) {
      AppendLetters(prepared, letters_, counts_);
    } else if (held_out_.size() < kMostScoredLetters) {
      AppendLetters(prepared, letters_, held_out_);
    }
  }

 private:
  PlainForm plain_;
  // Must stay declared before counts_, which is sized from it: members are initialised in the
  // order of their declaration.
  std::vector<char32_t> letters_;
  LetterFolder folder_;
  LetterCounts counts_;
  std::vector<std::uint8_t> held_out_;
};

class TextModelBuilder final : public ModelBuilder {
 public:
  // Both sequences open with three line ends, as TrainModel expects: they are the context of the
  // first real character, and MeanCost starts scoring at index 3.
  explicit TextModelBuilder(const ModelPlan& plan)
      : ModelBuilder(plan), characters_(plan.alphabet), training_(3, 0), held_out_(3, 0) {}

  Expected<BuiltModel> Finish() override {
    EndInput();
    std::uint64_t characters = 0;
    // Zeros are line ends, the three opening ones included, and do not count as characters.
    for (const std::uint8_t c : training_) characters += c != 0;
    figures_.trained = characters;
    if (characters < kFewestTrainingLetters) {
      return Fail(ErrorKind::kInput,
                  "the text has " + std::to_string(characters) +
                      " characters of the alphabet to train on, and a model needs " +
                      std::to_string(kFewestTrainingLetters) + " at least");
    }
    LanguageModel model =
        TrainModel(plan_.language, characters_.Characters(), training_, held_out_);
    model.characters_needed = kUnmeasuredCharactersNeeded;
    // The two costs are in 1/256 of a table unit, with kCostScale units to a bit. The figure is
    // the mean of both tables: 2 bits folded and 4 bits full give 3.
    figures_.held_out_bits =
        (model.expected_folded_cost + model.expected_full_cost) / 256.0 / (2.0 * kCostScale);
    return BuiltModel{SerializeModel(model), figures_};
  }

 protected:
  Text Prepare(const Text& passage) const override {
    // Normalise only tells whether anything would be left. The passage itself is passed on because
    // Take splits it at its line ends, and AppendLine normalises each line there. Repeats are
    // therefore told by the raw text.
    return characters_.Normalise(passage).empty() ? Text() : passage;
  }

  void Take(const Text& prepared, bool held_out) override {
    std::vector<std::uint8_t>& sequence = held_out ? held_out_ : training_;
    const std::size_t most = held_out ? kMostScoredLetters : kMostTextCharacters;
    // Tested before a passage is added, so the last one goes in whole and may carry the sequence
    // past the limit.
    if (sequence.size() >= most) {
      figures_.text_cut |= !held_out;
      return;
    }
    TextView rest = prepared;
    while (!rest.empty()) {
      // The text "ab\ncd\n" gives a, b, 0, c, d, 0. A passage that Feed cut inside a line has no
      // final line end; its tail is taken whole and still closed with a 0.
      const std::size_t end = rest.find(U'\n');
      characters_.AppendLine(rest.substr(0, end), sequence);
      rest.remove_prefix(end == TextView::npos ? rest.size() : end + 1);
    }
  }

 private:
  ModelCharacters characters_;
  std::vector<std::uint8_t> training_;
  std::vector<std::uint8_t> held_out_;
};

}  // namespace

void LetterCensus::Feed(TextView text) {
  if (low_.empty()) low_.assign(0x2000, 0);
  for (const char32_t c : text) {
    if (!IsLetter(c)) continue;
    const char32_t capital = CapitalLetter(c);
    ++letters_;
    if (capital < low_.size()) {
      ++low_[capital];
      continue;
    }
    const auto found = std::find_if(high_.begin(), high_.end(),
                                    [&](const auto& entry) { return entry.first == capital; });
    if (found != high_.end()) {
      ++found->second;
    } else if (high_.size() < 4096) {
      // Once the list is full, a new letter is not listed but has already been added to letters_,
      // so the shares in Letters() are still of the whole text.
      high_.emplace_back(capital, 1);
    }
  }
}

std::vector<CasePair> LetterCensus::Letters() const {
  std::vector<std::pair<char32_t, std::uint64_t>> counted;
  for (std::size_t c = 0; c < low_.size(); ++c) {
    if (low_[c] > 0) counted.emplace_back(static_cast<char32_t>(c), low_[c]);
  }
  counted.insert(counted.end(), high_.begin(), high_.end());
  // Rare letters are foreign words' and names': they fold to their bare
  // letters, or to a break between words, rather than take a letter's place.
  // A letter with a mark whose bare letter is the language's own stands
  // apart only when it is common (ä in German, not é).
  const auto count_of = [&](char32_t capital) -> std::uint64_t {
    for (const auto& [c, count] : counted) {
      if (c == capital) return count;
    }
    return 0;
  };
  std::erase_if(counted, [&](const auto& entry) {
    const std::string_view bare = BareLetters(SmallLetter(entry.first));
    const bool bare_common =
        bare.size() == 1 &&
        count_of(CapitalLetter(static_cast<char32_t>(bare[0]))) * 20000 >= letters_;
    // In a text of 1,000,000 letters, a marked letter whose bare letter is common needs 2,000
    // occurrences to stay, and any other letter needs 50.
    return entry.second * (bare_common ? 500 : 20000) < letters_;
  });
  // Ordered by count only for the cut below; the sort after it restores code point order.
  std::stable_sort(counted.begin(), counted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (counted.size() > kMaxLanguageLetters) counted.resize(kMaxLanguageLetters);
  std::sort(counted.begin(), counted.end());
  std::vector<CasePair> letters;
  for (const auto& [capital, count] : counted) letters.push_back({capital, SmallLetter(capital)});
  return letters;
}

Expected<std::unique_ptr<ModelBuilder>> ModelBuilder::Start(const ModelPlan& plan) {
  const std::vector<CasePair>& letters = plan.language.letters;
  if (letters.size() < 2) {
    return Fail(ErrorKind::kUsage, "a model needs two letters at least, and the text gives " +
                                       std::to_string(letters.size()));
  }
  // The space takes one of the model's places, which leaves one fewer for letters.
  const std::size_t most =
      plan.kind == ModelKind::kLettersAndSpace ? kMaxLanguageLetters - 1 : kMaxLanguageLetters;
  if (letters.size() > most) {
    return Fail(ErrorKind::kUsage, "a model takes " + std::to_string(most) +
                                       " letters at most, not " + std::to_string(letters.size()));
  }
  for (const CasePair& pair : letters) {
    if (pair.capital <= U' ' || pair.small <= U' ') {
      return Fail(ErrorKind::kUsage, "the space and control characters are no letters");
    }
  }
  try {
    switch (plan.kind) {
      case ModelKind::kLetters:
        return std::make_unique<LetterModelBuilder>(plan, PlainForm::kLetters);
      case ModelKind::kLettersAndSpace:
        return std::make_unique<LetterModelBuilder>(plan, PlainForm::kLettersAndSpace);
      case ModelKind::kHomofonText:
        return std::make_unique<TextModelBuilder>(plan);
    }
  } catch (const std::bad_alloc&) {
    return Fail(ErrorKind::kSystem, "there is not enough memory for the tables of " +
                                        std::to_string(letters.size()) + " letters");
  }
  return Fail(ErrorKind::kUsage, "no such kind of model");
}

void ModelBuilder::Feed(TextView text) {
  for (const char32_t c : text) {
    if (c == U'\n') {
      EndLine();
    } else if (c != U'\r') {
      line_.push_back(c);
      // A line this long ends its passage without a line end, and the rest of the line opens the
      // next passage. This bounds what is held when text has no line breaks.
      if (line_.size() >= kLongestPassage) {
        passage_ += line_;
        line_.clear();
        EndPassage();
      }
    }
  }
}

// Finish calls this again after a caller may have done so; with nothing pending it does nothing.
void ModelBuilder::EndInput() {
  if (!line_.empty()) EndLine();
  EndPassage();
}

void ModelBuilder::EndLine() {
  if (Blank(line_) || line_ == U"%") {
    EndPassage();
  } else {
    passage_ += line_;
    passage_ += U'\n';
    if (passage_.size() >= kLongestPassage) EndPassage();
  }
  line_.clear();
}

bool ModelBuilder::SeenBefore(const Text& passage) {
  // Taken at the first passage: 8,388,608 slots of 8 bytes, 64 MiB.
  if (seen_.empty()) seen_.assign(kSeenSlots, 0);
  std::uint64_t hash = 0xcbf29ce484222325;
  for (const char32_t c : passage) {
    hash ^= c;
    hash *= 0x100000001b3;
  }
  hash |= 1;  // 0 marks an empty slot
  // Linear probing, which ends because at least half of the slots stay empty.
  for (std::size_t slot = hash % kSeenSlots;; slot = (slot + 1) % kSeenSlots) {
    if (seen_[slot] == hash) return true;
    if (seen_[slot] != 0) continue;
    // Past four million passages a repeat is no longer told: counted twice
    // it costs a little, remembered it would cost memory without end.
    if (seen_count_ < kMostSeen) {
      seen_[slot] = hash;
      ++seen_count_;
    }
    return false;
  }
}

void ModelBuilder::EndPassage() {
  if (passage_.empty()) return;
  const Text prepared = Prepare(passage_);
  passage_.clear();
  if (prepared.empty()) return;
  // Checked before the split, so a remembered passage cannot be both trained on and held out.
  if (SeenBefore(prepared)) {
    ++figures_.repeats;
    return;
  }
  // Uses the count before this passage is added: at 9 the tenth is held out, at 19 the twentieth.
  // Empty passages and repeats have returned by now and do not shift the turn.
  const bool held_out = figures_.passages % kHoldOutEvery == kHoldOutEvery - 1;
  ++figures_.passages;
  figures_.held_out += held_out;
  Take(prepared, held_out);
}

}  // namespace homofon::attack
