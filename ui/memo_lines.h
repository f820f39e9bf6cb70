// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTextBlock>
#include <string>
#include <vector>

#include "core/text/line_list.h"

class QPlainTextEdit;

namespace homofon {

// A text area seen as a line list, for the length of one command, with the
// counting and appending rules of MemoryLineList.
//
// It reads the lines exactly as the person sees them: every paragraph, and
// every line break inside one, ends a line, and no character is altered on the
// way. Lines are read from the area one at a time, as the command asks for
// them: a text of megabytes is never copied whole.
//
// What the command writes is gathered as the area's own UTF-16 text and
// reaches the area in one update, by Show(): setting the text line by line
// costs the widget tens of microseconds a line.
class MemoLines final : public LineList {
 public:
  explicit MemoLines(QPlainTextEdit& memo);
  // Writes through `room`, which the caller keeps from one command to the
  // next: megabytes of output then go to memory the system has already
  // provided, rather than to fresh pages at every command.
  MemoLines(QPlainTextEdit& memo, QString& room);
  MemoLines(const MemoLines&) = delete;
  MemoLines& operator=(const MemoLines&) = delete;

  std::size_t Count() const override;
  Text LineAt(std::size_t index) const override;
  TextView LineView(std::size_t index, Text& scratch) const override;
  void Append(TextView line) override;
  void Clear() override;

  // Makes room for about `characters` of output up front, so that a text of
  // megabytes is not copied again and again as it grows. Room that is never
  // written is never touched.
  void Reserve(qsizetype characters);

  // Puts what the command wrote into the area; nothing happens when it wrote
  // nothing. Call it also when the command fails midway, so that the area keeps
  // what the command had done.
  void Show();

 private:
  // A line of the area: a whole paragraph, or a piece of one between line
  // separators.
  struct LineInArea {
    QTextBlock block;
    qsizetype start = 0;
    qsizetype length = -1;  // -1: to the end of the paragraph
  };

  // Finds the area's lines on first use: a target that the command empties
  // first is never read at all.
  void IndexArea() const;
  QTextBlock BlockAt(std::size_t index) const;
  // The area's text whole, with where each line starts, for an area known
  // to hold no line separator: one copy of the text rather than one string
  // for every paragraph. False, and nothing kept, when the text is not laid
  // out as expected.
  bool ReadWhole() const;
  // Moves the area's lines into the written text, for a command that appends
  // without emptying first.
  void StartWriting();
  void AppendLine(TextView line);

  QPlainTextEdit& memo_;
  bool writing_ = false;
  // While reading: how many pieces the area's text has between line breaks
  // (the last is empty when the text ends with a break), 0 before indexing.
  mutable std::size_t piece_count_ = 0;
  // Where each piece is, when some paragraph holds a line separator; when
  // none does, which is nearly always, piece i is paragraph i.
  mutable std::vector<LineInArea> split_pieces_;
  // The text of ReadWhole, paragraphs parted by U+2029, and where the
  // paragraph after each part starts.
  mutable QString whole_;
  mutable std::vector<qsizetype> whole_starts_;
  mutable bool whole_tried_ = false;
  // The paragraph that the last read found, since commands read in order.
  mutable QTextBlock last_block_;
  mutable std::size_t last_block_index_ = 0;
  // While writing: the text with LF breaks, and where each piece starts.
  QString own_room_;
  QString& written_;
  std::vector<qsizetype> piece_starts_{0};
  std::u16string units_;
  bool written_separator_ = false;
};

}  // namespace homofon
