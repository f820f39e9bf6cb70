// SPDX-License-Identifier: GPL-3.0-or-later
#include "win/tform1.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/cipher/commands.h"
#include "win/edit_lines.h"
#include "win/error_box.h"
#include "window_rules/window_layout.h"

namespace homofon {

namespace {

constexpr wchar_t kClassName[] = L"TForm1";
// The layout is made for this many pixels per inch.
constexpr int kDesignedDpi = kWindowLayout.dpi;

// The areas do not wrap: a line stays one row, as wide as it is, and the
// horizontal bar scrolls across it. Wrapping one long unbroken line costs the
// control time that grows faster than the line (a line of 15,000 digits
// held the window for most of a minute), and a wrapped area has nothing to
// scroll across.
constexpr DWORD kMemoStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL |
                             ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL |
                             ES_LEFT;
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// What this window adds to a control of the layout.
struct ControlDesign {
  HWND TForm1::*handle;
  int id;
  const wchar_t* class_name;
  DWORD style;
  DWORD extended_style;
};

// The controls in the order they are made, which is also the order the system
// keeps them in. The focus moves in the order of the memos and buttons here.
constexpr int kLabel1 = 1, kLabel2 = 2, kLabel3 = 3;
constexpr int kMemo1 = 11, kMemo2 = 12, kMemo3 = 13;
constexpr int kButton1 = 21, kButton2 = 22;

// The layout's texts are UTF-8; the system's calls take UTF-16.
std::wstring Wide(std::string_view utf8) { return ToEditText(DecodeUtf8(utf8).value()); }

}  // namespace

// Defined here rather than in the anonymous namespace: it names the
// window's private members. Entry i goes with control i of the layout.
struct TForm1Layout {
  static std::array<ControlDesign, kWindowLayout.controls.size()> Controls() {
    return {{
        {&TForm1::label1_, kLabel1, L"STATIC", kLabelStyle, 0},
        {&TForm1::label2_, kLabel2, L"STATIC", kLabelStyle, 0},
        {&TForm1::label3_, kLabel3, L"STATIC", kLabelStyle, 0},
        {&TForm1::memo1_, kMemo1, L"EDIT", kMemoStyle, WS_EX_CLIENTEDGE},
        {&TForm1::memo2_, kMemo2, L"EDIT", kMemoStyle, WS_EX_CLIENTEDGE},
        {&TForm1::memo3_, kMemo3, L"EDIT", kMemoStyle, WS_EX_CLIENTEDGE},
        {&TForm1::button1_, kButton1, L"BUTTON", kButtonStyle, 0},
        {&TForm1::button2_, kButton2, L"BUTTON", kButtonStyle, 0},
    }};
  }
};

namespace {

// Shows the wait cursor while it lives, on every way out: a failed command
// leaves no busy cursor behind. No message is handled during a command, so
// nothing puts the arrow back in the meantime.
class BusyCursor {
 public:
  BusyCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~BusyCursor() { SetCursor(previous_); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  HCURSOR previous_;
};

[[noreturn]] void ThrowLastError(const char* what) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : kDesignedDpi;
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hIcon = LoadIconW(instance, L"MAINICON");
  window_class.hIconSm = static_cast<HICON>(
      LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kClassName;
  if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    ThrowLastError("RegisterClassEx");
  }
}

}  // namespace

TForm1::TForm1(HINSTANCE instance, std::filesystem::path library_directory, Command encode,
               Command decode)
    : instance_(instance),
      library_directory_(std::move(library_directory)),
      encode_(encode ? std::move(encode) : Command(EncodeCommand)),
      decode_(decode ? std::move(decode) : Command(DecodeCommand)),
      state_(std::make_unique<CipherState>()),
      dpi_(ScreenDpi()) {
  RegisterWindowClass(instance_, WindowProcedure);
  font_ = CreateFontW(-MulDiv(kWindowLayout.font_points, dpi_, 72), 0, 0, 0, FW_NORMAL, FALSE,
                      FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, Wide(kWindowLayout.face).c_str());
  const auto scale = [this](LONG value) { return MulDiv(value, dpi_, kDesignedDpi); };
  const LayoutRect& designed = kWindowLayout.window;
  window_ = CreateWindowExW(0, kClassName, Wide(kWindowLayout.caption).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, scale(designed.left),
                            scale(designed.top), scale(designed.width), scale(designed.height),
                            nullptr, nullptr, instance_, this);
  if (!window_) {
    if (font_) DeleteObject(font_);
    ThrowLastError("CreateWindowEx");
  }
  try {
    CreateControls();
  } catch (...) {
    destroying_ = true;
    DestroyWindow(window_);
    DeleteObject(font_);
    throw;
  }
}

TForm1::~TForm1() {
  if (window_) {
    // The program's end or a test's: no quit message for a loop that is
    // not waiting for one.
    destroying_ = true;
    DestroyWindow(window_);
  }
  if (font_) DeleteObject(font_);
  font_ = nullptr;
}

void TForm1::CreateControls() {
  const auto scale = [this](LONG value) { return MulDiv(value, dpi_, kDesignedDpi); };
  const auto designs = TForm1Layout::Controls();
  for (std::size_t i = 0; i < designs.size(); ++i) {
    const ControlDesign& design = designs[i];
    const ControlLayout& layout = kWindowLayout.controls[i];
    const std::wstring caption = Wide(layout.caption);
    RECT place = {scale(layout.place.left), scale(layout.place.top), scale(layout.place.Right()),
                  scale(layout.place.Bottom())};
    HWND control = CreateWindowExW(
        design.extended_style, design.class_name, caption.c_str(), design.style, place.left,
        place.top, place.right - place.left, place.bottom - place.top, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(design.id)), instance_, nullptr);
    if (!control) ThrowLastError("CreateWindowEx");
    this->*design.handle = control;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (design.style == kLabelStyle) {
      // A caption is sized to its text: a face wider than the designed one
      // widens it rather than cutting it.
      HDC context = GetDC(control);
      HGDIOBJ previous = SelectObject(context, font_);
      SIZE text{};
      GetTextExtentPoint32W(context, caption.c_str(), static_cast<int>(caption.size()), &text);
      SelectObject(context, previous);
      ReleaseDC(control, context);
      place.right = std::max(place.right, place.left + text.cx);
      place.bottom = std::max(place.bottom, place.top + text.cy);
      SetWindowPos(control, nullptr, 0, 0, place.right - place.left, place.bottom - place.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (design.style == kMemoStyle) {
      // No limit of the program's own: the largest the control allows.
      SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
    }
    extent_.cx = std::max(extent_.cx, place.right);
    extent_.cy = std::max(extent_.cy, place.bottom);
  }
  UpdateScrollBars();
}

void TForm1::Show(int show_command) {
  ShowWindow(window_, show_command);
  UpdateWindow(window_);
  if (!IsIconic(window_)) SetFocus(memo1_);
  last_focus_ = memo1_;
}

bool TForm1::PreTranslateMessage(const MSG& message) {
  if (message.message != WM_KEYDOWN) return false;
  if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
  const bool control_key = GetKeyState(VK_CONTROL) < 0;
  const bool shift_key = GetKeyState(VK_SHIFT) < 0;
  const bool alt_key = GetKeyState(VK_MENU) < 0;
  if (message.wParam == VK_TAB && !control_key && !alt_key) {
    const std::array<HWND, 5> order = {memo1_, memo2_, memo3_, button1_, button2_};
    const auto at = std::find(order.begin(), order.end(), GetFocus());
    std::size_t next = 0;
    if (at != order.end()) {
      const std::size_t index = static_cast<std::size_t>(at - order.begin());
      next = shift_key ? (index + order.size() - 1) % order.size() : (index + 1) % order.size();
    }
    SetFocus(order[next]);
    return true;
  }
  // Enter presses a focused button, though neither is the default button.
  const bool repeated = (message.lParam & (1L << 30)) != 0;
  if (message.wParam == VK_RETURN && !control_key && !shift_key && !alt_key && !repeated &&
      (message.hwnd == button1_ || message.hwnd == button2_)) {
    SendMessageW(message.hwnd, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

void TForm1::Button1Click() { RunCommand(encode_, memo1_, memo2_); }

void TForm1::Button2Click() { RunCommand(decode_, memo2_, memo3_); }

void TForm1::RunCommand(const Command& command, HWND source, HWND target) {
  const BusyCursor busy;
  const EditLines source_lines(source);
  EditLines target_lines(target);
  try {
    command(*state_, library_directory_, source_lines, target_lines);
  } catch (...) {
    target_lines.Show();
    throw;
  }
  target_lines.Show();
}

LRESULT CALLBACK TForm1::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    form->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!form) return DefWindowProcW(window, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    form->window_ = nullptr;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  // The system's code lies between here and the message loop: no C++
  // exception may unwind through it.
  try {
    return form->HandleMessage(message, wparam, lparam);
  } catch (...) {
    ShowErrorBox(window, std::current_exception());
    return 0;
  }
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED && reinterpret_cast<HWND>(lparam) == button1_) {
        Button1Click();
        return 0;
      }
      if (HIWORD(wparam) == BN_CLICKED && reinterpret_cast<HWND>(lparam) == button2_) {
        Button2Click();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      // The focus goes back to the control that had it, rather than to the
      // window itself, when the person returns to the window or closes a box.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)) last_focus_ = focus;
        return 0;
      }
      if (HIWORD(wparam) == 0 && last_focus_) {
        SetFocus(last_focus_);
        return 0;
      }
      break;
    case WM_SIZE:
      UpdateScrollBars();
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lparam == 0) {
        OnScroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wparam));
        return 0;
      }
      break;
    case WM_DESTROY:
      if (!destroying_) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

// The window shows scroll bars of its own when it is smaller than its
// controls, which keep their places.
void TForm1::UpdateScrollBars() {
  if (updating_scroll_bars_) return;
  updating_scroll_bars_ = true;
  // A bar that appears takes room from the other direction: settle in a few
  // rounds.
  for (int round = 0; round < 3; ++round) {
    RECT client{};
    GetClientRect(window_, &client);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMax = extent_.cx - 1;
    info.nPage = static_cast<UINT>(std::max(0L, client.right));
    SetScrollInfo(window_, SB_HORZ, &info, TRUE);
    info.nMax = extent_.cy - 1;
    info.nPage = static_cast<UINT>(std::max(0L, client.bottom));
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
  }
  updating_scroll_bars_ = false;
  ScrollTo(scroll_x_, scroll_y_);
}

void TForm1::ScrollTo(int x, int y) {
  RECT client{};
  GetClientRect(window_, &client);
  x = std::clamp(x, 0, std::max(0, static_cast<int>(extent_.cx - client.right)));
  y = std::clamp(y, 0, std::max(0, static_cast<int>(extent_.cy - client.bottom)));
  if (x == scroll_x_ && y == scroll_y_) return;
  ScrollWindowEx(window_, scroll_x_ - x, scroll_y_ - y, nullptr, nullptr, nullptr, nullptr,
                 SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  scroll_x_ = x;
  scroll_y_ = y;
  SetScrollPos(window_, SB_HORZ, x, TRUE);
  SetScrollPos(window_, SB_VERT, y, TRUE);
}

void TForm1::OnScroll(int bar, WORD request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(window_, bar, &info);
  const int line = MulDiv(8, dpi_, kDesignedDpi);
  int position = bar == SB_HORZ ? scroll_x_ : scroll_y_;
  switch (request) {
    case SB_LINEUP:
      position -= line;
      break;
    case SB_LINEDOWN:
      position += line;
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = 0;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return;
  }
  if (bar == SB_HORZ) {
    ScrollTo(position, scroll_y_);
  } else {
    ScrollTo(scroll_x_, position);
  }
}

int RunMessageLoop(TForm1& form, const std::function<bool(const MSG&)>& hook) {
  MSG message{};
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) break;
    if (got < 0) return 1;
    try {
      if (hook && hook(message)) continue;
      if (form.PreTranslateMessage(message)) continue;
    } catch (...) {
      ShowErrorBox(form.Handle(), std::current_exception());
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace homofon
