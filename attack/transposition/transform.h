// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error/error.h"

// Ciphers whose symbols were not written in the order of their letters: the
// plaintext went into a grid along a walk (down and across, a period, by
// columns), or parts of it were turned round. A chain of transforms says how
// to read the grid back in the order it was written in; the search then
// reads that order as any other cipher.
namespace homofon::attack {

// The grid as the cipher is written: its rows (its lines that hold symbols),
// how many symbols each holds and which line of the input it is (from 1),
// its cells numbered in reading order from 0.
struct Grid {
  std::vector<std::size_t> row_lengths;
  std::vector<std::uint64_t> row_lines;

  std::size_t Cells() const;
};

struct Transform {
  enum class Kind {
    kNdown,
    kPeriod,
    kReverse,
    kShift,
    kLock,
    kColumnar,
    kRotate,
    kFlip,
    kTranspose
  };
  Kind kind = Kind::kNdown;
  std::string written;  // as written, for the report
  // ndown: rows down and columns across a step; period: positions a step.
  std::size_t down = 0;
  std::size_t across = 0;
  std::size_t period = 0;
  // reverse, shift, lock: positions first to last, inclusive.
  std::size_t first = 0;
  std::size_t last = 0;
  std::string key;         // columnar
  unsigned degrees = 0;    // rotate: 90, 180 or 270
  bool horizontal = true;  // flip: h (each row mirrored) or v (the rows' order)
  // The rows it works on, inclusive; none: the whole grid.
  std::optional<std::size_t> first_row;
  std::optional<std::size_t> last_row;
};

// One transform as --transform takes it: ndown:D,A, period:P, reverse:I-J, shift:I-J,
// lock:I-J, columnar:KEY, rotate:90|180|270, flip:h|v or transpose, the
// walks and the grid's turns with @R1-R2 for rows R1 to R2 alone. kUsage,
// in words, for anything else.
Expected<Transform> ParseTransform(std::string_view written);

// Where the plaintext's letters stand: element k is the cell (of the grid as
// written) that holds the k-th letter, the transforms applied in order, each
// to what the ones before it made. A transform that does not fit the grid
// as the ones before left it (rows out of range, positions past its end, a
// walk over rows of unequal length) is refused, naming the line.
Expected<std::vector<std::uint32_t>> PlaintextOrder(const Grid& grid,
                                                    const std::vector<Transform>& chain);

// The symbols of `cells` (a grid's, in reading order) in the letters' order
// that `order` (PlaintextOrder's) gives: the k-th the one in cell order[k].
std::vector<std::uint32_t> InLettersOrder(const std::vector<std::uint32_t>& cells,
                                          const std::vector<std::uint32_t>& order);

}  // namespace homofon::attack
