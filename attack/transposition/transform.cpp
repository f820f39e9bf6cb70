// SPDX-License-Identifier: GPL-3.0-or-later
#include "attack/transposition/transform.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <utility>

#include "core/text/text.h"

namespace homofon::attack {

namespace {

// Steps and periods past this say nothing that a smaller one modulo the
// grid does not, and keep k x step well inside 64 bits.
constexpr std::uint64_t kLargestStep = 1'000'000;
// In bytes of UTF-8, not letters: a key of two-byte letters may have 500 of them.
constexpr std::size_t kLongestKey = 1000;

using Kind = Transform::Kind;

// For a transform that is wrong as written, whatever the grid; Unfit() is for one that reads well
// but asks for rows or positions the grid does not have.
tl::unexpected<Error> Refuse(std::string_view written, const std::string& why) {
  return Fail(ErrorKind::kUsage, "'" + std::string(written) + "' is no transform: " + why);
}

// Takes plain decimal digits and nothing else: the whole of `text` must be used up, so "12x", "-1"
// and " 1" are refused. Twelve digits always fit 64 bits.
std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty() || text.size() > 12) return std::nullopt;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "I-J" with I <= J.
std::optional<std::pair<std::size_t, std::size_t>> Range(std::string_view text) {
  // Split at the first dash; in "3-5-7" the second part is then "5-7", which Number refuses. "4-4"
  // is a range of one.
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::optional<std::uint64_t> first = Number(text.substr(0, dash));
  const std::optional<std::uint64_t> last = Number(text.substr(dash + 1));
  if (!first || !last || *first > *last) return std::nullopt;
  return std::pair{static_cast<std::size_t>(*first), static_cast<std::size_t>(*last)};
}

tl::unexpected<Error> Unfit(std::string_view written, const std::string& why) {
  return Fail(ErrorKind::kUsage, "'" + std::string(written) + "' does not fit the grid: " + why);
}

// The three left out count positions through the whole text, across rows, so a range of rows would
// mean nothing to them.
bool TakesRows(Kind kind) {
  return kind != Kind::kReverse && kind != Kind::kShift && kind != Kind::kLock;
}

}  // namespace

std::size_t Grid::Cells() const {
  // The starting value sets the type of the sum; a plain 0 would add up in int.
  return std::accumulate(row_lengths.begin(), row_lengths.end(), std::size_t{0});
}

// Checks the writing alone; whether rows and positions exist is left to Arrangement::Apply, which
// knows the grid. The rows are cut off at '@' first, then the name is split from its value at ':'.
// "ndown:1,2@0-8" gives rows 0 to 8, the name "ndown" and the value "1,2".
Expected<Transform> ParseTransform(std::string_view written) {
  Transform transform;
  // Kept whole, rows included: the messages quote it, and NeighbourChains takes the walk's name
  // and parameters back out of it.
  transform.written = std::string(written);
  std::string_view body = written;
  // This comes before the name is known, so a columnar key cannot hold an '@'.
  if (const std::size_t at = body.find('@'); at != std::string_view::npos) {
    const auto rows = Range(body.substr(at + 1));
    if (!rows) return Refuse(written, "@ takes the rows R1-R2 it works on, from 0, as in @0-8");
    transform.first_row = rows->first;
    transform.last_row = rows->second;
    body = body.substr(0, at);
  }
  const std::size_t colon = body.find(':');
  const std::string_view name = body.substr(0, colon);
  const std::string_view value =
      colon == std::string_view::npos ? std::string_view() : body.substr(colon + 1);
  // Tells "transpose:" from "transpose", whose values are both empty.
  const bool has_value = colon != std::string_view::npos;
  static constexpr std::pair<std::string_view, Kind> kNames[] = {
      {"ndown", Kind::kNdown},   {"period", Kind::kPeriod}, {"reverse", Kind::kReverse},
      {"shift", Kind::kShift},   {"lock", Kind::kLock},     {"columnar", Kind::kColumnar},
      {"rotate", Kind::kRotate}, {"flip", Kind::kFlip},     {"transpose", Kind::kTranspose}};
  const auto named = std::find_if(std::begin(kNames), std::end(kNames),
                                  [&](const auto& entry) { return entry.first == name; });
  if (named == std::end(kNames)) {
    return Refuse(written,
                  "the transforms are ndown:D,A, period:P, reverse:I-J, shift:I-J, lock:I-J, "
                  "columnar:KEY, rotate:90|180|270, flip:h|v and transpose");
  }
  transform.kind = named->second;
  if (transform.first_row && !TakesRows(transform.kind)) {
    return Refuse(written, std::string(name) + " names positions of the whole text: it takes no @");
  }
  switch (transform.kind) {
    case Kind::kNdown: {
      const std::size_t comma = value.find(',');
      // The missing comma is tested before the cut, as npos + 1 would wrap to 0 and read the whole
      // value as the second number.
      const std::optional<std::uint64_t> down =
          comma == std::string_view::npos ? std::nullopt : Number(value.substr(0, comma));
      const std::optional<std::uint64_t> across =
          comma == std::string_view::npos ? std::nullopt : Number(value.substr(comma + 1));
      // Zero is allowed for either: "ndown:0,1" simply reads along the row.
      if (!down || !across || *down > kLargestStep || *across > kLargestStep) {
        return Refuse(written,
                      "ndown takes D,A, the rows down and the columns across a step, as in "
                      "ndown:1,2");
      }
      transform.down = static_cast<std::size_t>(*down);
      transform.across = static_cast<std::size_t>(*across);
      break;
    }
    case Kind::kPeriod: {
      const std::optional<std::uint64_t> period = Number(value);
      if (!period || *period == 0 || *period > kLargestStep) {
        return Refuse(written, "period takes P, the positions a step (1 or more), as in period:19");
      }
      transform.period = static_cast<std::size_t>(*period);
      break;
    }
    case Kind::kReverse:
    case Kind::kShift:
    case Kind::kLock: {
      const auto range = Range(value);
      if (!range) {
        return Refuse(written, std::string(name) +
                                   " takes the positions I-J, from 0, I not past J, as in " +
                                   std::string(name) + ":241-254");
      }
      transform.first = range->first;
      transform.last = range->second;
      break;
    }
    case Kind::kColumnar:
      // Decoded here to prove that it can be, so that Columnar can rely on it later. An empty key
      // would make a grid of no columns.
      if (value.empty() || value.size() > kLongestKey || !DecodeUtf8(value)) {
        return Refuse(written, "columnar takes a KEY, whose letters' order is the columns' order");
      }
      transform.key = std::string(value);
      break;
    case Kind::kRotate:
      if (value == "90" || value == "180" || value == "270") {
        transform.degrees = value == "90" ? 90 : value == "180" ? 180 : 270;
        break;
      }
      return Refuse(written, "rotate takes 90, 180 or 270 (degrees clockwise)");
    case Kind::kFlip:
      if (value == "h" || value == "v") {
        transform.horizontal = value == "h";
        break;
      }
      return Refuse(written, "flip takes h (each row mirrored) or v (the rows' order reversed)");
    case Kind::kTranspose:
      if (has_value) return Refuse(written, "transpose takes nothing after it");
      break;
  }
  return transform;
}

namespace {

// The text as the transforms so far have put it: the cells in order, which
// of them a lock keeps out of later walks, and the rows it now stands in.
class Arrangement {
 public:
  // `order_` is declared before `locked_` and so is built first, which the size of `locked_`
  // depends on.
  explicit Arrangement(const Grid& grid)
      : order_(grid.Cells()),
        locked_(order_.size(), false),
        rows_(grid.row_lengths),
        lines_(grid.row_lines) {
    // Starts as the grid in reading order: the k-th letter is read from cell k.
    std::iota(order_.begin(), order_.end(), 0u);
    // The grid's line numbers may be fewer than its rows; the rest become 0, so that `lines_` and
    // `rows_` can be indexed alike.
    lines_.resize(rows_.size(), 0);
  }

  // Does one transform on the text as the earlier ones left it. Transforms of positions are dealt
  // with first and return; the others work on a section of whole rows. All tests come before the
  // first change, so a refused transform leaves the arrangement as it was.
  Expected<void> Apply(const Transform& transform) {
    switch (transform.kind) {
      case Kind::kReverse:
      case Kind::kShift:
      case Kind::kLock: {
        if (transform.last >= order_.size()) {
          return Unfit(transform.written, "the text has " + std::to_string(order_.size()) +
                                              " positions, 0 to " +
                                              std::to_string(order_.size() - 1));
        }
        const auto first = static_cast<std::ptrdiff_t>(transform.first);
        const auto last = static_cast<std::ptrdiff_t>(transform.last);
        if (transform.kind == Kind::kReverse) {
          // The locks are turned with the cells, so that a locked symbol stays locked wherever it
          // goes.
          std::reverse(order_.begin() + first, order_.begin() + last + 1);
          std::reverse(locked_.begin() + first, locked_.begin() + last + 1);
        } else if (transform.kind == Kind::kShift) {
          // The cell at the end of the range goes to its front and the others move one place on: a
          // b c d becomes d a b c.
          std::rotate(order_.begin() + first, order_.begin() + last, order_.begin() + last + 1);
          std::rotate(locked_.begin() + first, locked_.begin() + last, locked_.begin() + last + 1);
        } else {
          // Moves nothing now; the mark is read by a later ndown or period walk.
          std::fill(locked_.begin() + first, locked_.begin() + last + 1, true);
        }
        return {};
      }
      default:
        break;
    }
    // Without an @ the section is all the rows. These are the rows as they now stand, which an
    // earlier turn may have changed in number and length.
    const std::size_t first_row = transform.first_row.value_or(0);
    const std::size_t last_row = transform.last_row.value_or(rows_.empty() ? 0 : rows_.size() - 1);
    // The first row needs no test of its own: it is 0 or, from the parser, not past the last.
    if (rows_.empty() || last_row >= rows_.size()) {
      return Unfit(transform.written, "the grid has " + std::to_string(rows_.size()) +
                                          " rows, 0 to " +
                                          std::to_string(rows_.empty() ? 0 : rows_.size() - 1));
    }
    // Where the section starts in `order_`: the cells of all the rows above it.
    const std::size_t begin = std::accumulate(
        rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(first_row), std::size_t{0});
    const std::size_t height = last_row - first_row + 1;
    const std::size_t width = rows_[first_row];
    std::size_t cells = 0;
    for (std::size_t r = first_row; r <= last_row; ++r) cells += rows_[r];
    const bool rectangle = std::all_of(rows_.begin() + static_cast<std::ptrdiff_t>(first_row),
                                       rows_.begin() + static_cast<std::ptrdiff_t>(last_row) + 1,
                                       [&](std::size_t length) { return length == width; });
    // A period and a key take the section as one run of cells, so rows of different lengths do
    // them no harm; the others reckon with rows and columns.
    const bool needs_rectangle =
        transform.kind != Kind::kPeriod && transform.kind != Kind::kColumnar;
    if (needs_rectangle && !rectangle) {
      for (std::size_t r = first_row; r <= last_row; ++r) {
        if (rows_[r] == width) continue;
        return Unfit(transform.written, "it needs rows of one length, and " + RowName(r) +
                                            " holds " + std::to_string(rows_[r]) + " symbols, " +
                                            RowName(first_row) + " " + std::to_string(width));
      }
    }
    // Nothing to move, and the walks below would divide by zero.
    if (cells == 0) return {};
    Section section{begin, cells, height, width};
    switch (transform.kind) {
      case Kind::kNdown:
        Walk(section, [&](std::uint64_t k) {
          // Row and column wrap each on their own. With ndown:1,2 on 9 rows of 17, letter 9 is at
          // row 0, column 18 % 17 = 1, and letter 10 at row 1, column 3, which is cell 20.
          return (k * transform.down % height) * width + k * transform.across % width;
        });
        break;
      case Kind::kPeriod:
        // Where the period shares a factor with the cells the walk meets itself and Walk moves on
        // to a free cell: period 2 on 6 cells aims at 0 2 4 0 2 4 and reads 0 2 4 1 3 5.
        Walk(section, [&](std::uint64_t k) { return k * transform.period % cells; });
        break;
      case Kind::kColumnar:
        Columnar(section, transform.key);
        break;
      default:
        Turn(section, first_row, transform);
        break;
    }
    return {};
  }

  // Moves the order out, so it is the last call made on an arrangement.
  std::vector<std::uint32_t> Take() { return std::move(order_); }

 private:
  // `begin` is an offset into `order_`. `width` is the length of the first row, which speaks for
  // the others only where the section was found to be a rectangle.
  struct Section {
    std::size_t begin;
    std::size_t cells;
    std::size_t height;
    std::size_t width;
  };

  std::string RowName(std::size_t row) const {
    // Input lines count from 1, so 0 is free to mean none; the row's number, from 0, is given
    // then.
    return lines_[row] > 0 ? "line " + std::to_string(lines_[row]) : "row " + std::to_string(row);
  }

  // The k-th letter of the section at `target(k)`, or the next free cell in
  // reading order after it where that is taken; the locked cells are taken
  // from the start, and their symbols end the section in their order.
  template <class Target>
  void Walk(const Section& section, Target target) {
    const std::size_t n = section.cells;
    // next[i]: the first free cell at i or after it (n: none before the
    // end), found with the paths halved, so that a walk that keeps landing
    // on taken cells is not quadratic.
    std::vector<std::size_t> next(n + 1);
    // Each cell starts free and points to itself. The entry at n never changes, so a search past
    // the last free cell stops there.
    std::iota(next.begin(), next.end(), std::size_t{0});
    const auto find = [&next](std::size_t i) {
      while (next[i] != i) {
        next[i] = next[next[i]];
        i = next[i];
      }
      return i;
    };
    std::vector<std::uint32_t> locked_cells;
    for (std::size_t i = 0; i < n; ++i) {
      if (!locked_[section.begin + i]) continue;
      locked_cells.push_back(order_[section.begin + i]);
      // Pointing a cell at its neighbour marks it taken, here for locked cells and below for those
      // already read.
      next[i] = i + 1;
    }
    std::vector<std::uint32_t> walked;
    walked.reserve(n);
    const std::size_t free = n - locked_cells.size();
    // As many steps as there are free cells, so each step has one left to find.
    for (std::uint64_t k = 0; k < free; ++k) {
      std::size_t cell = find(static_cast<std::size_t>(target(k)));
      // Nothing is free from the target to the section's end, so the search goes on from its
      // start.
      if (cell == n) cell = find(0);
      walked.push_back(order_[section.begin + cell]);
      next[cell] = cell + 1;
    }
    walked.insert(walked.end(), locked_cells.begin(), locked_cells.end());
    // Written back only now, since the walk reads its cells from `order_` until its last step.
    std::copy(walked.begin(), walked.end(),
              order_.begin() + static_cast<std::ptrdiff_t>(section.begin));
    // The marks follow the symbols to the end of the section. With a b c d e f, c locked, period 1
    // reads a b d e f c, and the lock is now on the last place.
    std::fill_n(locked_.begin() + static_cast<std::ptrdiff_t>(section.begin), free, false);
    std::fill_n(locked_.begin() + static_cast<std::ptrdiff_t>(section.begin + free),
                locked_cells.size(), true);
  }

  // The section holds the columns of a grid as wide as the key, one after
  // another in the order of the key's letters (equal letters left to
  // right); the letters are that grid read by rows.
  void Columnar(const Section& section, const std::string& key) {
    // Checked when the transform was read.
    const Text letters = DecodeUtf8(key).value_or(Text(U"?"));
    // Counted in letters, not in the key's bytes.
    const std::size_t width = letters.size();
    std::vector<std::size_t> columns(width);
    std::iota(columns.begin(), columns.end(), std::size_t{0});
    // Letters compare by code point, so capitals come before small letters. The sort must be
    // stable to keep equal letters left to right.
    std::stable_sort(columns.begin(), columns.end(),
                     [&](std::size_t a, std::size_t b) { return letters[a] < letters[b]; });
    const std::size_t n = section.cells;
    std::vector<std::size_t> from(n);  // position in the section of the k-th letter
    std::size_t taken = 0;
    for (const std::size_t column : columns) {
      // Key BAC on 7 cells: column 1 comes first and fills letters 1 and 4 from places 0 and 1,
      // column 0 fills 0, 3 and 6 from 2 to 4, and column 2 fills 2 and 5 from 5 and 6. A short
      // last row gives the columns at the left one cell more; a column past the section's end gets
      // none.
      for (std::size_t k = column; k < n; k += width) from[k] = taken++;
    }
    Permute(section, from);
  }

  // Rotations, mirrors and the transpose of a rectangle of rows, read by
  // rows as it then stands.
  void Turn(const Section& section, std::size_t first_row, const Transform& transform) {
    const std::size_t h = section.height;
    const std::size_t w = section.width;
    // These three swap height and width: a 2 by 3 section becomes 3 by 2.
    const bool sideways = transform.kind == Kind::kTranspose ||
                          (transform.kind == Kind::kRotate && transform.degrees != 180);
    const std::size_t new_width = sideways ? h : w;
    std::vector<std::size_t> from(section.cells);
    // k runs over the section as it will stand; for each place the old row and column that fill it
    // are worked out, which is the form Permute takes.
    for (std::size_t k = 0; k < section.cells; ++k) {
      const std::size_t r = k / new_width;
      const std::size_t c = k % new_width;
      std::size_t old_row = r;
      std::size_t old_column = c;
      if (transform.kind == Kind::kTranspose) {
        old_row = c;
        old_column = r;
      } else if (transform.kind == Kind::kFlip && transform.horizontal) {
        old_column = w - 1 - c;
      } else if (transform.kind == Kind::kFlip) {
        old_row = h - 1 - r;
      } else if (transform.degrees == 90) {
        // Clockwise, the first new row is the first column read upwards: abc over def becomes da,
        // eb, fc.
        old_row = h - 1 - c;
        old_column = r;
      } else if (transform.degrees == 180) {
        old_row = h - 1 - r;
        old_column = w - 1 - c;
      } else {
        // The first new row is the last column read downwards: abc over def becomes cf, be, ad.
        old_row = c;
        old_column = w - 1 - r;
      }
      from[k] = old_row * w + old_column;
    }
    Permute(section, from);
    // Later transforms must find the new shape, so h rows of w give way to w rows of h. A square
    // keeps its row lengths and only loses its line numbers below.
    if (sideways && h != w) {
      const auto at = rows_.begin() + static_cast<std::ptrdiff_t>(first_row);
      rows_.erase(at, at + static_cast<std::ptrdiff_t>(h));
      // The place is looked up again, as the erase has made `at` invalid.
      rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(first_row), w, h);
      const auto line_at = lines_.begin() + static_cast<std::ptrdiff_t>(first_row);
      lines_.erase(line_at, line_at + static_cast<std::ptrdiff_t>(h));
      // Changed in step with `rows_`, since RowName looks up both by the same row.
      lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first_row), w, 0);
    } else if (sideways || transform.kind == Kind::kRotate ||
               (transform.kind == Kind::kFlip && !transform.horizontal)) {
      // The rows are no longer the input's lines.
      std::fill_n(lines_.begin() + static_cast<std::ptrdiff_t>(first_row), h, 0);
    }
  }

  // The k-th position of the section takes what stood at from[k].
  void Permute(const Section& section, const std::vector<std::size_t>& from) {
    // Gathered apart from `order_`, because writing in place would overwrite cells that are still
    // to be read.
    std::vector<std::uint32_t> order(from.size());
    std::vector<bool> locked(from.size());
    for (std::size_t k = 0; k < from.size(); ++k) {
      order[k] = order_[section.begin + from[k]];
      locked[k] = locked_[section.begin + from[k]];
    }
    std::copy(order.begin(), order.end(),
              order_.begin() + static_cast<std::ptrdiff_t>(section.begin));
    std::copy(locked.begin(), locked.end(),
              locked_.begin() + static_cast<std::ptrdiff_t>(section.begin));
  }

  // The cell of the grid that each letter is read from, in the order of the letters so far;
  // transforms permute it and never add or drop a cell.
  std::vector<std::uint32_t> order_;
  // Goes by the present position, not by the cell's number, so whatever moves `order_` has to move
  // this as well.
  std::vector<bool> locked_;
  // The lengths of the rows as they now stand; their sum stays the size of `order_`.
  std::vector<std::size_t> rows_;
  std::vector<std::uint64_t> lines_;  // 0: a row that no line of the input is
};

}  // namespace

// The transforms work one after another, each on what the last one left, so their order matters.
// An empty chain gives the cells in reading order, and the first transform that does not fit ends
// the work with its error.
Expected<std::vector<std::uint32_t>> PlaintextOrder(const Grid& grid,
                                                    const std::vector<Transform>& chain) {
  Arrangement arrangement(grid);
  for (const Transform& transform : chain) {
    if (Expected<void> applied = arrangement.Apply(transform); !applied) {
      return tl::unexpected(applied.error());
    }
  }
  return arrangement.Take();
}

// The k-th symbol is that of the cell the k-th letter is read from. `cells` must cover each cell
// number in `order`, which holds when the order was made for the grid the cells come from; no
// range is tested here.
std::vector<std::uint32_t> InLettersOrder(const std::vector<std::uint32_t>& cells,
                                          const std::vector<std::uint32_t>& order) {
  std::vector<std::uint32_t> symbols(order.size());
  for (std::size_t k = 0; k < order.size(); ++k) symbols[k] = cells[order[k]];
  return symbols;
}

}  // namespace homofon::attack
