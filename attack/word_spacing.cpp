// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/word_spacing.h"

#include <algorithm>

#include "core/text/text.h"

namespace homofon::attack {

namespace {

// The bytes of the UTF-8 sequence that `lead` begins; 1 for a byte that
// begins none, which then stands alone.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return lead < 0xF8 ? 4 : 1;
}

}  // namespace

SpacingSink::SpacingSink(const LetterModel& spaced, ByteSink& next)
    : model_(spaced),
      next_(next),
      letters_(static_cast<std::uint32_t>(spaced.LetterCount())),
      space_(letters_ - 1),
      cube_(letters_ * letters_ * letters_) {
  Restart();
}

void SpacingSink::Restart() {
  std::uint32_t context = 0;
  for (int k = 0; k < kLetterOrder - 1; ++k) context = context * letters_ + space_;
  beam_.assign(1, Spacing{context, 0, 0});
}

void SpacingSink::Write(std::string_view bytes) {
  std::size_t i = 0;
  if (!partial_.empty()) {
    const std::size_t wanted = SequenceLength(static_cast<unsigned char>(partial_[0]));
    while (partial_.size() < wanted && i < bytes.size()) partial_ += bytes[i++];
    if (partial_.size() < wanted) return;
    const std::string whole = std::move(partial_);
    partial_.clear();
    Write(whole);
  }
  while (i < bytes.size()) {
    const std::size_t length = SequenceLength(static_cast<unsigned char>(bytes[i]));
    if (i + length > bytes.size()) {
      partial_.assign(bytes.substr(i));
      return;
    }
    const std::string_view character = bytes.substr(i, length);
    const Expected<Text> decoded = DecodeUtf8(character);
    Character(decoded && decoded->size() == 1 ? (*decoded)[0] : U'\uFFFD', character);
    i += length;
  }
}

void SpacingSink::Character(char32_t c, std::string_view bytes) {
  const int letter = LetterIndex(model_, c);
  if (letter >= 0 && static_cast<std::uint32_t>(letter) != space_) {
    Letter(letter, bytes);
    return;
  }
  if (c != U'\n') {
    // No word goes on across it: what is held is settled, and words begin
    // again after it.
    Finish();
    Restart();
  }
  before_ += bytes;
}

void SpacingSink::Letter(int letter, std::string_view bytes) {
  const auto x = static_cast<std::uint32_t>(letter);
  const std::uint8_t* costs = model_.costs.data();
  grown_.clear();
  for (const Spacing& spacing : beam_) {
    const std::uint32_t joined = Shifted(spacing.context, x);
    grown_.push_back({joined, spacing.cost + costs[std::size_t{spacing.context} * letters_ + x],
                      spacing.spaces << 1});
    // Never two spaces in a row, nor one before the first letter.
    if (spacing.context % letters_ == space_) continue;
    const std::uint32_t spaced = Shifted(spacing.context, space_);
    grown_.push_back({Shifted(spaced, x),
                      spacing.cost + costs[std::size_t{spacing.context} * letters_ + space_] +
                          costs[std::size_t{spaced} * letters_ + x],
                      spacing.spaces << 1 | 1});
  }
  // Spacings that end alike go on alike: only the cheapest of them is kept,
  // and of the rest the cheapest kBeam.
  std::sort(grown_.begin(), grown_.end(), [](const Spacing& a, const Spacing& b) {
    if (a.context != b.context) return a.context < b.context;
    if (a.cost != b.cost) return a.cost < b.cost;
    return a.spaces < b.spaces;
  });
  beam_.clear();
  for (const Spacing& spacing : grown_) {
    if (beam_.empty() || beam_.back().context != spacing.context) beam_.push_back(spacing);
  }
  const auto cheaper = [](const Spacing& a, const Spacing& b) {
    if (a.cost != b.cost) return a.cost < b.cost;
    if (a.context != b.context) return a.context < b.context;
    return a.spaces < b.spaces;
  };
  std::sort(beam_.begin(), beam_.end(), cheaper);
  if (beam_.size() > kBeam) beam_.resize(kBeam);

  held_.push_back({std::move(before_), std::string(bytes)});
  before_.clear();
  if (held_.size() > kSettledAfter) {
    // The oldest letter takes the cheapest spacing's choice, and spacings
    // that chose otherwise for it are dropped.
    const unsigned bit = static_cast<unsigned>(held_.size() - 1);
    const bool space = (beam_.front().spaces >> bit & 1) != 0;
    std::erase_if(beam_, [&](const Spacing& s) { return ((s.spaces >> bit & 1) != 0) != space; });
    Settle(space);
  }
}

void SpacingSink::Settle(bool space) {
  Held oldest = std::move(held_.front());
  held_.pop_front();
  std::string out = std::move(oldest.before);
  if (!out.empty()) line_begun_ = out.back() != '\n';
  if (space && line_begun_) out += ' ';
  out += oldest.letter;
  line_begun_ = true;
  next_.Write(out);
}

void SpacingSink::Finish() {
  if (!held_.empty()) {
    // The text ends a word: the spacing that ends it cheapest.
    const std::uint8_t* costs = model_.costs.data();
    const Spacing* best = nullptr;
    std::uint64_t best_cost = UINT64_MAX;
    for (const Spacing& spacing : beam_) {
      const std::uint64_t ended =
          spacing.cost + (spacing.context % letters_ == space_
                              ? 0
                              : costs[std::size_t{spacing.context} * letters_ + space_]);
      if (ended < best_cost) {
        best_cost = ended;
        best = &spacing;
      }
    }
    const std::uint64_t spaces = best->spaces;
    while (!held_.empty()) Settle((spaces >> (held_.size() - 1) & 1) != 0);
  }
  if (!partial_.empty()) {
    before_ += partial_;
    partial_.clear();
  }
  if (!before_.empty()) {
    line_begun_ = before_.back() != '\n';
    next_.Write(before_);
    before_.clear();
  }
}

}  // namespace homofon::attack
