// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/memo_lines.h"

#include <QPlainTextEdit>
#include <QTextDocument>
#include <stdexcept>

#include "ui/qt_text.h"

namespace homofon {

namespace {

// Pasted text can put a line separator inside a paragraph; the area shows it
// as a line break, and the commands read it as one, as every line list does.
// The other breaks never stay inside a paragraph: the area makes each of them
// a paragraph end.
constexpr QChar kSeparatorUnit(static_cast<char16_t>(kLineSeparator));

// Through a buffer that lives as long as the line list, so a line costs no
// allocation of its own.
void AppendUnits(QString& to, TextView text, std::u16string& units) {
  units.clear();
  AppendUtf16(text, units);
  to.append(QStringView(units.data(), static_cast<qsizetype>(units.size())));
}

// Marks an area's text as holding no line separator until its next change,
// so that the next command to read it has no need to look: after "Koduj" has
// written the codes, "Dekoduj" reads them at once. Every change of the text,
// however made, is announced by contentsChange.
constexpr char kSeparatorFree[] = "homofonSeparatorFree";
// The text a command put into the area, kept until its next change with its
// lines parted by LF, as the command wrote it: "Dekoduj" reads the codes
// that "Koduj" wrote from there, with no copy out of the area. Kept only
// where the area is separator-free, so each LF is a paragraph's end.
constexpr char kWrittenText[] = "homofonWrittenText";

void MarkSeparatorFree(QTextDocument& document) {
  if (document.property(kSeparatorFree).toBool()) return;
  document.setProperty(kSeparatorFree, true);
  QObject::connect(
      &document, &QTextDocument::contentsChange, &document,
      [&document] {
        document.setProperty(kSeparatorFree, QVariant());
        document.setProperty(kWrittenText, QVariant());
      },
      Qt::SingleShotConnection);
}

}  // namespace

MemoLines::MemoLines(QPlainTextEdit& memo) : memo_(memo), written_(own_room_) {}

MemoLines::MemoLines(QPlainTextEdit& memo, QString& room) : memo_(memo), written_(room) {
  // The room may be what the area keeps of its last command: let it go
  // first, so that emptying the room keeps its memory rather than copying.
  memo_.document()->setProperty(kWrittenText, QVariant());
  written_.resize(0);
}

void MemoLines::IndexArea() const {
  if (piece_count_ > 0) return;
  const QTextDocument& document = *memo_.document();
  piece_count_ = static_cast<std::size_t>(document.blockCount());
  if (document.property(kSeparatorFree).toBool()) return;
  // toPlainText() would turn a no-break space into a space; the paragraphs'
  // own text keeps every character.
  std::vector<LineInArea> pieces;
  bool split = false;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(kSeparatorUnit); end >= 0;
         end = text.indexOf(kSeparatorUnit, start)) {
      if (!split) {
        split = true;
        for (QTextBlock b = document.begin(); b != block; b = b.next()) pieces.push_back({b});
      }
      pieces.push_back({block, start, end - start});
      start = end + 1;
    }
    if (split) pieces.push_back({block, start, start == 0 ? -1 : text.size() - start});
  }
  if (split) {
    split_pieces_ = std::move(pieces);
    piece_count_ = split_pieces_.size();
  } else {
    MarkSeparatorFree(*memo_.document());
  }
}

QTextBlock MemoLines::BlockAt(std::size_t index) const {
  if (last_block_.isValid() && index == last_block_index_ + 1) {
    last_block_ = last_block_.next();
  } else if (!last_block_.isValid() || index != last_block_index_) {
    last_block_ = memo_.document()->findBlockByNumber(static_cast<int>(index));
  }
  last_block_index_ = index;
  return last_block_;
}

std::size_t MemoLines::Count() const {
  if (writing_) {
    return piece_starts_.back() == written_.size() ? piece_starts_.size() - 1
                                                   : piece_starts_.size();
  }
  IndexArea();
  const bool last_empty = split_pieces_.empty() ? memo_.document()->lastBlock().length() <= 1
                                                : split_pieces_.back().length == 0 ||
                                                      (split_pieces_.back().length < 0 &&
                                                       split_pieces_.back().block.length() <= 1);
  return last_empty ? piece_count_ - 1 : piece_count_;
}

bool MemoLines::ReadWhole() const {
  if (whole_tried_) return !whole_starts_.empty();
  whole_tried_ = true;
  const QTextDocument& document = *memo_.document();
  if (!split_pieces_.empty() || !document.property(kSeparatorFree).toBool()) return false;
  // What the last command wrote, if the area has not changed since, with
  // its lines parted by LF; else the document's own characters, each
  // paragraph ended by U+2029 but the last. Either way no character of a
  // line is altered.
  const QVariant written = document.property(kWrittenText);
  const bool kept = written.isValid();
  QString whole = kept ? written.toString() : document.toRawText();
  const char16_t end_of_line = kept ? u'\n' : char16_t{QChar::ParagraphSeparator};
  std::vector<qsizetype> starts;
  starts.reserve(piece_count_ + 1);
  starts.push_back(0);
  const QStringView view(whole);
  for (qsizetype at = view.indexOf(QChar(end_of_line)); at >= 0;
       at = view.indexOf(QChar(end_of_line), at + 1)) {
    starts.push_back(at + 1);
  }
  starts.push_back(whole.size() + 1);
  if (starts.size() != piece_count_ + 1) return false;
  whole_ = std::move(whole);
  whole_starts_ = std::move(starts);
  return true;
}

TextView MemoLines::LineView(std::size_t index, Text& scratch) const {
  if (writing_ || (IndexArea(), !ReadWhole())) {
    scratch = LineAt(index);
    return scratch;
  }
  if (index >= piece_count_) throw std::out_of_range("MemoLines::LineView");
  const qsizetype start = whole_starts_[index];
  const QStringView line = QStringView(whole_).sliced(start, whole_starts_[index + 1] - 1 - start);
  // Nearly every line has no surrogate, and then each unit is a character,
  // widened in place into memory that the command reuses from line to line.
  const char16_t* const units = reinterpret_cast<const char16_t*>(line.utf16());
  const std::size_t size = static_cast<std::size_t>(line.size());
  char16_t surrogates = 0;
  for (std::size_t i = 0; i < size; ++i) surrogates |= (units[i] & 0xF800) == 0xD800 ? 1 : 0;
  if (surrogates != 0) {
    scratch = ToText(line);
  } else {
    scratch.resize(size);
    for (std::size_t i = 0; i < size; ++i) scratch[i] = units[i];
  }
  return scratch;
}

Text MemoLines::LineAt(std::size_t index) const {
  if (writing_) {
    const qsizetype start = piece_starts_.at(index);
    const qsizetype end =
        index + 1 < piece_starts_.size() ? piece_starts_[index + 1] - 1 : written_.size();
    return ToText(QStringView(written_).sliced(start, end - start));
  }
  IndexArea();
  if (index >= piece_count_) throw std::out_of_range("MemoLines::LineAt");
  if (split_pieces_.empty()) return ToText(BlockAt(index).text());
  const LineInArea& piece = split_pieces_[index];
  const QString text = piece.block.text();
  return ToText(piece.length < 0 ? QStringView(text)
                                 : QStringView(text).sliced(piece.start, piece.length));
}

void MemoLines::StartWriting() {
  IndexArea();
  for (std::size_t i = 0; i < piece_count_; ++i) {
    if (i > 0) {
      written_.append(u'\n');
      piece_starts_.push_back(written_.size());
    }
    AppendLine(LineAt(i));
  }
  writing_ = true;
}

void MemoLines::AppendLine(TextView line) {
  written_separator_ |= line.find(kLineSeparator) != TextView::npos;
  AppendUnits(written_, line, units_);
}

void MemoLines::Append(TextView line) {
  if (!writing_) StartWriting();
  if (piece_starts_.back() == written_.size()) {
    AppendLine(line);
    written_.append(u'\n');
    piece_starts_.push_back(written_.size());
  } else {
    written_.append(u'\n');
    piece_starts_.push_back(written_.size());
    AppendLine(line);
  }
}

void MemoLines::Clear() {
  written_.resize(0);  // keeps the room made by Reserve()
  written_separator_ = false;
  piece_starts_.assign(1, 0);
  writing_ = true;
}

void MemoLines::Reserve(qsizetype characters) { written_.reserve(characters); }

void MemoLines::Show() {
  if (!writing_) return;
  QTextDocument& document = *memo_.document();
  memo_.setPlainText(written_);
  if (!written_separator_) {
    MarkSeparatorFree(document);
    // Shared with the room, not copied: the room lets it go at its next use.
    document.setProperty(kWrittenText, written_);
  } else {
    written_.resize(0);  // the area has its own copy
  }
  piece_starts_.assign(1, 0);
  writing_ = false;
  piece_count_ = 0;
  split_pieces_.clear();
  last_block_ = QTextBlock();
  whole_.clear();
  whole_starts_.clear();
  whole_tried_ = false;
}

}  // namespace homofon
