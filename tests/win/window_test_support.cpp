// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/win/window_test_support.h"

namespace homofon::testing {

namespace {

BoxCloser* active_closer = nullptr;

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

}  // namespace

BoxCloser::BoxCloser() : hook_(SetWindowsHookExW(WH_CBT, OnEvent, nullptr, GetCurrentThreadId())) {
  active_closer = this;
}

BoxCloser::~BoxCloser() {
  UnhookWindowsHookEx(hook_);
  active_closer = nullptr;
}

LRESULT CALLBACK BoxCloser::OnEvent(int code, WPARAM wparam, LPARAM lparam) {
  // A box is activated once its controls exist: read it then, and let its
  // own loop close it as a click on OK would.
  if (code == HCBT_ACTIVATE && active_closer) {
    HWND box = reinterpret_cast<HWND>(wparam);
    if (ClassOf(box) == L"#32770") {
      SeenBox seen;
      seen.title = Units(box);
      for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring kind = ClassOf(child);
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if (_wcsicmp(kind.c_str(), L"Button") == 0 && (style & WS_VISIBLE)) ++seen.buttons;
        if (_wcsicmp(kind.c_str(), L"Static") == 0) {
          if ((style & SS_TYPEMASK) == SS_ICON) {
            seen.has_icon = true;
          } else {
            seen.text += Units(child);
          }
        }
      }
      active_closer->seen_.push_back(seen);
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

std::wstring Units(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

std::wstring WithCrLf(std::wstring_view text) {
  std::wstring result;
  for (wchar_t unit : text) {
    if (unit == L'\n') result += L'\r';
    result += unit;
  }
  return result;
}

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace homofon::testing
