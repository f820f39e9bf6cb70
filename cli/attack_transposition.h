// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "attack/input/cipher.h"
#include "attack/transposition/transform.h"
#include "cli/attack_form.h"
#include "core/error/error.h"

// homofon-cli attack --transform: the cipher as a grid, its lines the rows,
// read back in the order its letters were written in before the search, and
// the reading written in that order.
namespace homofon::cli {

// The largest text read as a grid: transposed ciphers are a page or two,
// and the whole of the text is kept to find its rows.
inline constexpr std::size_t kLargestGridBytes = std::size_t{4} << 20;

struct Transposition {
  std::vector<std::string> written_chain;  // as given
  attack::Grid grid;
  std::vector<std::uint32_t> order;  // the k-th letter stands in cell order[k]
  attack::Cipher as_written;         // the cipher before it, its cells in order
};

// The rows of `text` as `form` reads its symbols: each line that holds a
// symbol is a row. A line that the form cannot read is said as the form
// says it, `name` and the line named.
Expected<attack::Grid> GridOf(const AttackForm& form, std::string_view text,
                              const std::string& name);

// The grid of `text`, of which `cipher` is the reading: refused when the
// cipher's sample is not the whole text, or when its rows hold other symbols
// than the whole text does.
Expected<attack::Grid> WholeGridOf(const AttackForm& form, std::string_view text,
                                   const std::string& name, const attack::Cipher& cipher);

// `cipher` with its first stretch, the whole text, in the order `order`
// gives: its k-th symbol the one at place order[k].
attack::Cipher InLettersOrder(const attack::Cipher& cipher,
                              const std::vector<std::uint32_t>& order);

// Turns `cipher` (the whole of it in its first stretch, as WholeGridOf
// checks) into the order the chain `written_chain` gives on `grid`; the
// cipher as it was is kept in the result.
Expected<Transposition> Transpose(attack::Grid grid, const std::vector<std::string>& written_chain,
                                  attack::Cipher& cipher);

// The reading of the transposed `cipher` in the letters' order, a line for
// each row of the grid, as the form writes letters.
std::string ReadingInRows(const AttackForm& form, const Transposition& transposition,
                          const attack::Cipher& cipher, const std::vector<int>& reading);
// The same letters where the cipher writes them, as one line.
std::string ReadingAsWritten(const AttackForm& form, const Transposition& transposition,
                             const std::vector<int>& reading);

}  // namespace homofon::cli
