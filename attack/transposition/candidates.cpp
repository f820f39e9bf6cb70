// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/transposition/candidates.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_set>
#include <utility>

#include "attack/transposition/order_statistics.h"

namespace homofon::attack {

namespace {

// Steps down of a walk beyond a few, periods beyond this and keys longer
// than this are seldom written by hand, and each adds its share of orders
// that repeat pairs by chance.
constexpr std::size_t kMostRowsDown = 3;
constexpr std::size_t kLongestPeriod = 100;
constexpr std::size_t kLongestColumnarKey = 5;

Transform Parsed(const std::string& written) {
  // Every transform written here is one the parser takes.
  return ParseTransform(written).value();
}

std::string Rows(std::size_t first, std::size_t last) {
  return "@" + std::to_string(first) + "-" + std::to_string(last);
}

// The walks tried on a section of `height` rows of `width` (`cells` cells
// when its rows are not all of one length): each one's name and parameters,
// without the rows.
std::vector<std::string> SectionWalks(std::size_t height, std::size_t width, std::size_t cells,
                                      bool rectangle) {
  std::vector<std::string> walks;
  if (rectangle) {
    for (std::size_t down = 1; down <= std::min(kMostRowsDown, height - 1); ++down) {
      for (std::size_t across = 0; across < width; ++across) {
        walks.push_back("ndown:" + std::to_string(down) + "," + std::to_string(across));
      }
    }
  }
  for (std::size_t period = 2; period < std::min(cells, kLongestPeriod + 1); ++period) {
    walks.push_back("period:" + std::to_string(period));
  }
  return walks;
}

// Keys of every order of `length` letters: ABC, ACB, BAC...
std::vector<std::string> ColumnarKeys(std::size_t length) {
  std::string key(length, 'A');
  std::iota(key.begin(), key.end(), 'A');
  std::vector<std::string> keys;
  do {
    keys.push_back(key);
  } while (std::next_permutation(key.begin(), key.end()));
  return keys;
}

// The candidates of one family (the whole grid, or its rows in two or in
// three sections), the best `keep` of them kept.
class Ranking {
 public:
  Ranking(const Grid& grid, const std::vector<std::uint32_t>& cells, std::size_t keep,
          std::size_t sections)
      : grid_(grid), cells_(cells), keep_(keep), sections_(sections) {}

  void Try(std::vector<Transform> chain, std::unordered_set<std::uint64_t>& seen) {
    Expected<std::vector<std::uint32_t>> order = PlaintextOrder(grid_, chain);
    if (!order) return;
    std::uint64_t digest = 14695981039346656037u;
    for (const std::uint32_t cell : *order) digest = (digest ^ cell) * 1099511628211u;
    if (!seen.insert(digest).second) return;
    const std::size_t repeats = RepeatedPairs(InLettersOrder(cells_, *order));
    ranked_.push_back({std::move(chain), repeats, tried_++});
    // Kept to a few times what is asked for, the worst let go.
    if (ranked_.size() >= 4 * keep_ + 64) Prune();
  }

  std::vector<TranspositionCandidate> Take() {
    Prune();
    std::vector<TranspositionCandidate> best;
    for (Entry& entry : ranked_) {
      best.push_back({std::move(entry.chain), entry.repeats, sections_});
    }
    return best;
  }

 private:
  struct Entry {
    std::vector<Transform> chain;
    std::size_t repeats;
    std::size_t tried;
  };

  void Prune() {
    // More repeats first; of equals, the fewer transforms, then the first
    // tried, so that the ranking is the same on every machine.
    const auto better = [](const Entry& a, const Entry& b) {
      if (a.repeats != b.repeats) return a.repeats > b.repeats;
      if (a.chain.size() != b.chain.size()) return a.chain.size() < b.chain.size();
      return a.tried < b.tried;
    };
    const std::size_t kept = std::min(keep_, ranked_.size());
    std::partial_sort(ranked_.begin(), ranked_.begin() + static_cast<std::ptrdiff_t>(kept),
                      ranked_.end(), better);
    ranked_.resize(kept);
  }

  const Grid& grid_;
  const std::vector<std::uint32_t>& cells_;
  std::size_t keep_;
  std::size_t sections_;
  std::vector<Entry> ranked_;
  std::size_t tried_ = 0;
};

}  // namespace

std::vector<TranspositionCandidate> RankedCandidates(const Grid& grid,
                                                     const std::vector<std::uint32_t>& cells,
                                                     std::size_t keep) {
  // Each family has its share of the candidates kept: three sections of
  // rows can be chosen in far more ways than one, and so some of them repeat
  // many pairs by chance alone, more than the right order of a whole grid
  // may.
  std::unordered_set<std::uint64_t> seen;
  Ranking whole(grid, cells, keep - 3 * keep / 5, 1);
  Ranking two(grid, cells, 3 * keep / 10, 2);
  Ranking three(grid, cells, 3 * keep / 10, 3);
  const auto take = [&] {
    std::vector<TranspositionCandidate> best = whole.Take();
    for (Ranking* family : {&two, &three}) {
      for (TranspositionCandidate& candidate : family->Take()) best.push_back(std::move(candidate));
    }
    std::stable_sort(best.begin(), best.end(), [](const auto& a, const auto& b) {
      return a.repeated_pairs > b.repeated_pairs;
    });
    return best;
  };
  const std::size_t height = grid.row_lengths.size();
  whole.Try({}, seen);
  if (height == 0 || keep == 0) return take();
  const std::size_t width = grid.row_lengths.front();
  const bool rectangle = std::all_of(grid.row_lengths.begin(), grid.row_lengths.end(),
                                     [&](std::size_t length) { return length == width; });

  // The whole grid turned, and its columns in a key's order.
  if (rectangle) {
    for (const char* turn :
         {"rotate:90", "rotate:180", "rotate:270", "flip:h", "flip:v", "transpose"}) {
      whole.Try({Parsed(turn)}, seen);
    }
  }
  for (std::size_t length = 2; length <= kLongestColumnarKey; ++length) {
    for (const std::string& key : ColumnarKeys(length)) {
      whole.Try({Parsed("columnar:" + key)}, seen);
    }
  }

  // One walk on each section of rows; the last section may be left as it
  // is written, as the end of a message often is.
  const auto sections = [&](const std::vector<std::size_t>& starts, Ranking& ranking) {
    // starts: the first row of each section, the first 0.
    std::vector<std::pair<std::size_t, std::size_t>> rows;
    for (std::size_t s = 0; s < starts.size(); ++s) {
      rows.emplace_back(starts[s], s + 1 < starts.size() ? starts[s + 1] - 1 : height - 1);
    }
    std::size_t smallest_height = height;
    std::size_t smallest_cells = grid.Cells();
    for (const auto& [first, last] : rows) {
      smallest_height = std::min(smallest_height, last - first + 1);
      std::size_t cells_in = 0;
      for (std::size_t r = first; r <= last; ++r) cells_in += grid.row_lengths[r];
      smallest_cells = std::min(smallest_cells, cells_in);
    }
    for (const std::string& walk :
         SectionWalks(smallest_height, width, smallest_cells, rectangle)) {
      for (const bool last_straight : {false, true}) {
        if (last_straight && rows.size() == 1) continue;
        std::vector<Transform> chain;
        for (std::size_t s = 0; s + (last_straight ? 1 : 0) < rows.size(); ++s) {
          chain.push_back(rows.size() == 1 ? Parsed(walk)
                                           : Parsed(walk + Rows(rows[s].first, rows[s].second)));
        }
        ranking.Try(std::move(chain), seen);
      }
    }
  };
  sections({0}, whole);
  for (std::size_t split = 1; split < height; ++split) sections({0, split}, two);
  for (std::size_t first = 1; first < height; ++first) {
    for (std::size_t second = first + 1; second < height; ++second) {
      sections({0, first, second}, three);
    }
  }
  return take();
}

std::vector<std::vector<Transform>> NeighbourChains(const Grid& grid,
                                                    const std::vector<Transform>& chain) {
  const std::size_t height = grid.row_lengths.size();
  if (chain.empty() || height < 2) return {};
  // A transform as written without its rows.
  const auto walk_of = [](const Transform& transform) {
    return transform.written.substr(0, transform.written.find('@'));
  };
  const std::string walk = walk_of(chain.front());
  // The sections' first rows, and whether the rows after the last are left.
  std::vector<std::size_t> starts;
  std::size_t next_row = 0;
  for (const Transform& transform : chain) {
    if (!transform.first_row || *transform.first_row != next_row || walk_of(transform) != walk) {
      return {};
    }
    starts.push_back(next_row);
    next_row = *transform.last_row + 1;
  }
  const bool last_left = next_row < height;
  if (last_left) starts.push_back(next_row);
  const auto chain_of = [&](const std::vector<std::size_t>& firsts, bool leave_last) {
    std::vector<Transform> made;
    for (std::size_t s = 0; s + (leave_last ? 1 : 0) < firsts.size(); ++s) {
      const std::size_t last = s + 1 < firsts.size() ? firsts[s + 1] - 1 : height - 1;
      made.push_back(Parsed(walk + Rows(firsts[s], last)));
    }
    return made;
  };
  std::vector<std::vector<Transform>> near;
  for (std::size_t b = 1; b < starts.size(); ++b) {
    for (const int move : {-2, -1, 1, 2}) {
      const auto moved = static_cast<std::ptrdiff_t>(starts[b]) + move;
      const auto before = static_cast<std::ptrdiff_t>(starts[b - 1]);
      const auto after =
          static_cast<std::ptrdiff_t>(b + 1 < starts.size() ? starts[b + 1] : height);
      if (moved <= before || moved >= after) continue;
      std::vector<std::size_t> firsts = starts;
      firsts[b] = static_cast<std::size_t>(moved);
      near.push_back(chain_of(firsts, last_left));
    }
  }
  if (last_left) {
    near.push_back(chain_of(starts, false));
  } else {
    if (starts.size() >= 2) near.push_back(chain_of(starts, true));
    // The last section's last rows left as written.
    for (std::size_t left = 1; left <= 3; ++left) {
      if (height - left <= starts.back()) break;
      std::vector<std::size_t> firsts = starts;
      firsts.push_back(height - left);
      near.push_back(chain_of(firsts, true));
    }
  }
  return near;
}

}  // namespace homofon::attack
