// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace homofon {

class CipherState;
class LineList;

// One of the two commands as the window runs it: the state that lives from one
// command to the next, the directory of the key libraries, source, target.
using Command =
    std::function<void(CipherState&, const std::filesystem::path&, const LineList&, LineList&)>;

// The program's one window, of the window class "TForm1" and captioned
// "Form1", with the system's own controls: three text areas, their captions
// and the buttons "Koduj" and "Dekoduj", placed as designed at 96 pixels per
// inch and scaled to the display. It owns the cipher state of the run. Closing
// it ends the message loop. The controls and handlers keep the layout's names;
// what each is (each label is the caption over the area in its row):
//
//   Memo1         the text to encode, typed or pasted    Label1  "Tekst do wpisania"
//   Memo2         the encoded text (Koduj writes it,     Label2  "Tekst Zakodowany"
//                 Dekoduj reads it)
//   Memo3         the decoded text                       Label3  "Tekst Odkodowany"
//   Button1       "Koduj"    Button1Click: reads the key afresh, encodes Memo1 into Memo2
//   Button2       "Dekoduj"  Button2Click: decodes Memo2 into Memo3
class TForm1 final {
 public:
  // The key libraries are read from `library_directory`; the program passes
  // the directory of its own file. `encode` and `decode` default to the
  // cipher's commands; a test may wrap them. The window is created hidden.
  // Throws std::system_error when the system refuses to create it.
  TForm1(HINSTANCE instance, std::filesystem::path library_directory, Command encode = {},
         Command decode = {});
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Shows the window with the show command the program was started with and
  // gives Memo1 the focus.
  void Show(int show_command);

  // The keys the window answers to before the controls see them: Tab and
  // Shift+Tab move the focus in tab order and insert nothing; Enter on a
  // focused button presses it, as Space does. True when `message` was used.
  bool PreTranslateMessage(const MSG& message);

  HWND Handle() const { return window_; }
  HWND Label1() const { return label1_; }
  HWND Label2() const { return label2_; }
  HWND Label3() const { return label3_; }
  HWND Memo1() const { return memo1_; }
  HWND Memo2() const { return memo2_; }
  HWND Memo3() const { return memo3_; }
  HWND Button1() const { return button1_; }
  HWND Button2() const { return button2_; }

  // "Koduj": reads the key afresh from the library directory, then encodes
  // Memo1 into Memo2.
  void Button1Click();
  // "Dekoduj": decodes Memo2 into Memo3 with the key as the last "Koduj" read
  // it (read now when no "Koduj" has yet).
  void Button2Click();

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);
  void CreateControls();
  void RunCommand(const Command& command, HWND source, HWND target);
  void UpdateScrollBars();
  void ScrollTo(int x, int y);
  void OnScroll(int bar, WORD request);

  HINSTANCE instance_;
  std::filesystem::path library_directory_;
  Command encode_;
  Command decode_;
  std::unique_ptr<CipherState> state_;
  int dpi_ = 96;
  HFONT font_ = nullptr;
  HWND window_ = nullptr;
  HWND label1_ = nullptr, label2_ = nullptr, label3_ = nullptr;
  HWND memo1_ = nullptr, memo2_ = nullptr, memo3_ = nullptr;
  HWND button1_ = nullptr, button2_ = nullptr;
  // The control that had the focus when the window was last deactivated.
  HWND last_focus_ = nullptr;
  // How far the client area is scrolled, when the window is smaller than its
  // controls.
  int scroll_x_ = 0;
  int scroll_y_ = 0;
  // The bottom right corner of the controls: beyond the client area, the
  // window scrolls.
  SIZE extent_{};
  bool updating_scroll_bars_ = false;
  // Set while the destructor, not the person, closes the window.
  bool destroying_ = false;

  friend struct TForm1Layout;
};

// Runs the message loop until the window closes: `hook` sees every message
// first (a test may watch keys) and `form` next. Returns the exit status.
int RunMessageLoop(TForm1& form, const std::function<bool(const MSG&)>& hook = {});

}  // namespace homofon
