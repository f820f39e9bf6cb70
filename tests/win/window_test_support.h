// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/text/text.h"

namespace homofon::testing {

// What an error box showed.
struct SeenBox {
  std::wstring title;
  std::wstring text;
  int buttons = 0;
  bool has_icon = false;
};

// Watches for message boxes of this thread while it lives; records each one
// and closes it with its OK button, as the person would, so that a test never
// waits on a box.
class BoxCloser {
 public:
  BoxCloser();
  ~BoxCloser();
  BoxCloser(const BoxCloser&) = delete;
  BoxCloser& operator=(const BoxCloser&) = delete;

  const std::vector<SeenBox>& Seen() const { return seen_; }

 private:
  static LRESULT CALLBACK OnEvent(int code, WPARAM wparam, LPARAM lparam);
  HHOOK hook_;
  std::vector<SeenBox> seen_;
};

// The text of a window or control as UTF-16.
std::wstring Units(HWND window);
// `text` written with \n line breaks, as the control holds it: CR LF.
std::wstring WithCrLf(std::wstring_view text);

// Handles whatever the window's thread has waiting, as the loop would.
void PumpMessages();

}  // namespace homofon::testing
