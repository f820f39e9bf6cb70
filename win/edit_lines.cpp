// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/edit_lines.h"

#include <new>
#include <stdexcept>

namespace homofon {

std::wstring ToEditText(TextView text) {
  // A line holds neither CR nor LF, so every LF is a line break.
  std::u16string units;
  units.reserve(text.size() + text.size() / 8);
  std::size_t start = 0;
  for (std::size_t end = text.find(U'\n'); end != TextView::npos;
       start = end + 1, end = text.find(U'\n', start)) {
    AppendUtf16(text.substr(start, end - start), units);
    units += u"\r\n";
  }
  AppendUtf16(text.substr(start), units);
  return std::wstring(units.begin(), units.end());
}

Text WindowText(HWND window) {
  // The length is an upper bound (it may count a character twice in some
  // conversions); the copy says how much it really wrote.
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring units(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, units.data(), length + 1);
  units.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 code units");
  return DecodeUtf16(
      std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), units.size()));
}

EditLines::EditLines(HWND edit) : edit_(edit) {}

const MemoryLineList& EditLines::Lines() const {
  if (!read_) {
    lines_ = MemoryLineList(WindowText(edit_));
    read_ = true;
  }
  return lines_;
}

std::size_t EditLines::Count() const { return Lines().Count(); }

Text EditLines::LineAt(std::size_t index) const {
  if (index >= Count()) throw std::out_of_range("EditLines::LineAt");
  return Lines().LineAt(index);
}

TextView EditLines::LineView(std::size_t index, Text& scratch) const {
  if (index >= Count()) throw std::out_of_range("EditLines::LineView");
  return Lines().LineView(index, scratch);
}

void EditLines::Append(TextView line) {
  Lines();
  lines_.Append(line);
  written_ = true;
}

void EditLines::Clear() {
  lines_.Clear();
  read_ = true;
  written_ = true;
}

void EditLines::Show() {
  if (!written_) return;
  const std::wstring text = ToEditText(lines_.ToText());
  // The control turns the text away only when it cannot make room for it.
  if (!SetWindowTextW(edit_, text.c_str())) throw std::bad_alloc();
  written_ = false;
}

}  // namespace homofon
