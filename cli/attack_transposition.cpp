// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/attack_transposition.h"

#include <limits>
#include <utility>

namespace homofon::cli {

namespace {

// Where the line that begins at `start` ends, and where the next begins: at
// CR LF, LF, CR, U+2028, U+2029, U+FDD0 or U+FDD1, as every reader of the
// program ends lines.
std::pair<std::size_t, std::size_t> LineEnd(std::string_view text, std::size_t start) {
  // Both offsets count from the start of the whole text: the first leaves the line break out, the
  // second lies just past it.
  for (std::size_t i = start; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') return {i, i + 1};
    // CR LF counts as one break, so it doesn't add an empty line that would shift the line numbers
    // after it. With "AB\r\nCD" and start 0 the result is {2, 4}; with "AB\rCD" it is {2, 3}.
    if (byte == '\r') return {i, i + 1 < text.size() && text[i + 1] == '\n' ? i + 2 : i + 1};
    // Each of the four separators takes three bytes in UTF-8. The test keeps the comparison to
    // three whole bytes, so the last two bytes of the text can only match LF or CR.
    if (i + 3 <= text.size()) {
      const std::string_view three = text.substr(i, 3);
      if (three == "\u2028" || three == "\u2029" || three == "\uFDD0" || three == "\uFDD1") {
        return {i, i + 3};
      }
    }
  }
  // A last line without a break ends with the text, and a next start equal to the size ends the
  // loop in GridOf.
  return {text.size(), text.size()};
}

}  // namespace

// Each line goes through a reader of its own as if it were a complete text, and the symbol total
// of that reading is the length of the row. Nothing carries over between lines, which is why
// WholeGridOf must compare the sum with a reading of the whole.
Expected<attack::Grid> GridOf(const AttackForm& form, std::string_view text,
                              const std::string& name) {
  attack::Grid grid;
  std::uint64_t line_number = 0;
  std::size_t line_start = 0;
  while (line_start < text.size()) {
    ++line_number;
    const auto [end, next] = LineEnd(text, line_start);
    const std::string_view line = text.substr(line_start, end - line_start);
    const std::unique_ptr<attack::CipherReader> reader = form.Reader();
    attack::CipherReading reading = attack::ReadWhole(*reader, {line});
    if (reading.fault == attack::ReadFault::kNone) {
      grid.row_lengths.push_back(static_cast<std::size_t>(reading.cipher.total));
      grid.row_lines.push_back(line_number);
    } else if (reading.fault != attack::ReadFault::kNoSymbol) {
      // The reader saw only this line, so its position is turned into one in the whole text:
      // offset 2 in a line that begins at byte 10 becomes 12.
      reading.line = line_number;
      reading.byte_offset += line_start;
      return Fail(ErrorKind::kInput, form.DescribeFault(reading, name));
    }
    line_start = next;
  }
  return grid;
}

Expected<attack::Grid> WholeGridOf(const AttackForm& form, std::string_view text,
                                   const std::string& name, const attack::Cipher& cipher) {
  Expected<attack::Grid> grid = GridOf(form, text, name);
  if (!grid) return tl::unexpected(grid.error());
  // The sample is the whole text when the text is no longer than it.
  if (cipher.stretches.size() != 1 || cipher.Sampled() != cipher.total) {
    // Past this test the first stretch holds every symbol of the text, which Transpose and
    // ReadingInRows rely on when they use stretches[0] alone.
    return Fail(ErrorKind::kUsage, name + " is too long to be read as a grid (" +
                                       std::to_string(cipher.total) + " symbols)");
  }
  // The order made from the grid is used as places in the cipher's symbols, so cells and symbols
  // must agree one to one.
  if (grid->Cells() != cipher.total) {
    // A symbol that a line end cuts in two, as groups of digits may be.
    return Fail(ErrorKind::kInput, name + ": its lines hold " + std::to_string(grid->Cells()) +
                                       " symbols read one by one and " +
                                       std::to_string(cipher.total) +
                                       " read together, so they are no grid's rows");
  }
  return grid;
}

attack::Cipher InLettersOrder(const attack::Cipher& cipher,
                              const std::vector<std::uint32_t>& order) {
  // The copy keeps the cipher's other fields, its total among them; only the sequence changes.
  // With order {2, 0, 1} the symbols a, b, c become c, a, b.
  attack::Cipher transposed = cipher;
  transposed.stretches[0] = attack::InLettersOrder(cipher.stretches[0], order);
  return transposed;
}

// Every step that can fail comes before `cipher` is assigned, so on an error the caller still has
// it unchanged.
Expected<Transposition> Transpose(attack::Grid grid, const std::vector<std::string>& written_chain,
                                  attack::Cipher& cipher) {
  std::vector<attack::Transform> chain;
  for (const std::string& written : written_chain) {
    Expected<attack::Transform> transform = attack::ParseTransform(written);
    if (!transform) return Fail(ErrorKind::kUsage, "--transform " + transform.error().message);
    chain.push_back(std::move(*transform));
  }
  Expected<std::vector<std::uint32_t>> order = attack::PlaintextOrder(grid, chain);
  if (!order) {
    // The error is copied and only its message extended, so its kind reaches the caller as
    // PlaintextOrder set it.
    Error error = order.error();
    error.message = "--transform " + error.message;
    return tl::unexpected(std::move(error));
  }
  Transposition transposition;
  transposition.written_chain = written_chain;
  // The grid may be moved from only now, after PlaintextOrder has read it.
  transposition.grid = std::move(grid);
  transposition.order = std::move(*order);
  transposition.as_written = cipher;
  // The source is the saved copy, since `cipher` itself is being replaced.
  cipher = InLettersOrder(transposition.as_written, transposition.order);
  return transposition;
}

// Cuts the reordered symbols into consecutive pieces as long as the grid's rows: lengths 5 and 3
// take symbols 0 to 4, then 5 to 7. The lengths must not add up to more than the first stretch
// holds.
std::string ReadingInRows(const AttackForm& form, const Transposition& transposition,
                          const attack::Cipher& cipher, const std::vector<int>& reading) {
  attack::Cipher row = transposition.as_written;
  std::string text;
  std::size_t at = 0;
  for (const std::size_t length : transposition.grid.row_lengths) {
    row.stretches.assign(
        1, std::vector<std::uint32_t>(
               cipher.stretches[0].begin() + static_cast<std::ptrdiff_t>(at),
               cipher.stretches[0].begin() + static_cast<std::ptrdiff_t>(at + length)));
    at += length;
    text += form.Preview(row, reading, std::numeric_limits<std::size_t>::max());
    text += '\n';
  }
  return text;
}

std::string ReadingAsWritten(const AttackForm& form, const Transposition& transposition,
                             const std::vector<int>& reading) {
  // A reordering moves symbols without renumbering them, so the reading found for the transposed
  // cipher fits the saved one as well.
  return form.Preview(transposition.as_written, reading, std::numeric_limits<std::size_t>::max());
}

}  // namespace homofon::cli
