// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <string>

#include "core/text/line_list.h"
#include "core/text/text.h"

namespace homofon {

// The text of an EDIT control as UTF-16 with CR LF line breaks, from a text
// whose line breaks are LF: the control shows nothing else as a line break.
std::wstring ToEditText(TextView text);

// A multiline EDIT control seen as a line list for the length of one command,
// with the counting and appending rules of MemoryLineList.
//
// It reads the control's text as the person typed it, the whole text at once.
// What the command writes reaches the control in one update, by Show(): a
// control that is told of every line redraws for every line.
class EditLines final : public LineList {
 public:
  explicit EditLines(HWND edit);
  EditLines(const EditLines&) = delete;
  EditLines& operator=(const EditLines&) = delete;

  std::size_t Count() const override;
  Text LineAt(std::size_t index) const override;
  TextView LineView(std::size_t index, Text& scratch) const override;
  void Append(TextView line) override;
  void Clear() override;

  // Puts what the command wrote into the control; nothing happens when it
  // wrote nothing. Call it also when the command fails midway, so that the
  // control keeps what the command had done.
  void Show();

 private:
  // Reads the control on first use: a target that the command empties first
  // is never read at all.
  const MemoryLineList& Lines() const;

  HWND edit_;
  mutable MemoryLineList lines_;
  mutable bool read_ = false;
  bool written_ = false;
};

// The whole text of a window, as the control holds it.
Text WindowText(HWND window);

}  // namespace homofon
