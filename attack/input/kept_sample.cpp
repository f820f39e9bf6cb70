// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/input/kept_sample.h"

#include <utility>

#include "attack/input/cipher.h"

namespace homofon::attack {

std::size_t Cipher::Sampled() const {
  std::size_t sampled = 0;
  for (const std::vector<std::uint32_t>& stretch : stretches) {
    for (const std::uint32_t symbol : stretch) sampled += symbol != kLineBreak;
  }
  return sampled;
}

CipherReading ReadWhole(CipherReader& reader, const std::vector<std::string_view>& inputs) {
  for (const std::string_view input : inputs) {
    reader.BeginInput();
    if (!reader.Feed(input) || !reader.EndInput()) break;
  }
  return reader.Finish();
}

KeptSample::KeptSample(bool lines, std::size_t start_symbols, std::size_t start_lines)
    : lines_(lines), start_symbols_(start_symbols), start_lines_(start_lines), stretches_(1) {}

void KeptSample::Symbol(std::uint32_t symbol) {
  if (symbol >= in_start_.size()) {
    in_start_.resize(symbol + 1, false);
    places_kept_.resize(symbol + 1, 0);
  }
  if (!start_full_) {
    in_start_[symbol] = true;
    stretches_.front().push_back(symbol);
    ++line_symbols_;
    if (++sample_symbols_ == start_symbols_) {
      // The start ends within this line: what it holds of it is kept.
      start_full_ = true;
      if (lines_) stretches_.front().push_back(kLineBreak);
    }
    return;
  }
  // Past the start: a symbol that it does not hold is kept with the symbols
  // round it, so that the search sees it among its neighbours, as long as
  // the pieces stay small beside the start.
  const bool kept =
      !in_start_[symbol] && places_kept_[symbol] < kPlacesKept &&
      piece_symbols_ + piece_.size() + before_.size() + 1 + kContextSymbols <= kPieceSymbols;
  if (kept) ++places_kept_[symbol];
  if (after_left_ > 0 || kept) {
    if (piece_.empty()) piece_ = before_;
    piece_.push_back(symbol);
    after_left_ = kept ? kContextSymbols : after_left_ - 1;
    if (after_left_ == 0) {
      EndPiece();
      before_.clear();
      return;
    }
  }
  before_.push_back(symbol);
  if (before_.size() > kContextSymbols) before_.erase(before_.begin());
}

void KeptSample::LineEnd() {
  if (!lines_) return;
  if (!start_full_) {
    // Runs of empty lines say no more than one does, and would let the
    // sample grow with them.
    const bool empty = line_symbols_ == 0;
    if (!(empty && last_line_empty_)) {
      stretches_.front().push_back(kLineBreak);
      if (++sample_lines_ == start_lines_) start_full_ = true;
    }
    line_symbols_ = 0;
    last_line_empty_ = empty;
    return;
  }
  EndPiece();
  after_left_ = 0;
  before_.clear();
}

void KeptSample::InputEnd() {
  EndPiece();
  before_.clear();
  after_left_ = 0;
}

void KeptSample::EndPiece() {
  if (piece_.empty()) return;
  piece_symbols_ += piece_.size();
  if (lines_) piece_.push_back(kLineBreak);
  stretches_.push_back(std::move(piece_));
  piece_.clear();
}

std::vector<std::vector<std::uint32_t>> KeptSample::Take() {
  EndPiece();
  return std::move(stretches_);
}

}  // namespace homofon::attack
