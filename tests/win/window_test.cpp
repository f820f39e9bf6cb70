// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/cipher/commands.h"
#include "core/text/line_list.h"
#include "tests/win/window_test_support.h"
#include "win/edit_lines.h"
#include "win/tform1.h"
#include "window_rules/window_layout.h"

namespace homofon {
namespace {

using testing::BoxCloser;
using testing::PumpMessages;
using testing::Units;
using testing::WithCrLf;

int Dpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// MulDiv rounds to the nearest whole pixel: at 144 dpi, 5 becomes 7.5 and then 8; at 96 dpi
// nothing changes.
int Scaled(int pixels_at_96_dpi) { return MulDiv(pixels_at_96_dpi, Dpi(), 96); }

RECT PlaceInClientArea(HWND control) {
  RECT place{};
  GetWindowRect(control, &place);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
  return place;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

// Opens the window on demand, so that each test can put in its own commands. form_ holds one
// window at a time and destroys the last one when the fixture goes.
class WindowTest : public ::testing::Test {
 protected:
  // The default key beside the programs of this build.
  TForm1& Open(Command encode = {}, Command decode = {}) {
    // Calling Open again replaces form_ and destroys the window before it, so a reference from an
    // earlier call must not be used any more.
    form_ = std::make_unique<TForm1>(GetModuleHandleW(nullptr), HOMOFON_BIN_DIR, std::move(encode),
                                     std::move(decode));
    form_->Show(SW_SHOWNORMAL);
    PumpMessages();
    return *form_;
  }

  // A click as the button reports it to the window.
  static void Press(HWND button) {
    // SendMessageW returns after the window procedure has handled the click; what that left in the
    // queue is taken by PumpMessages, so a test can look at the result at once.
    SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    PumpMessages();
  }

  static std::vector<Text> LinesOf(HWND memo) { return MemoryLineList(WindowText(memo)).Lines(); }

 private:
  std::unique_ptr<TForm1> form_;
};

std::wstring Wide(std::string_view utf8) { return ToEditText(DecodeUtf8(utf8).value()); }

struct ControlCase {
  std::string name;
  // A pointer to the accessor, not a handle, because the table is built without a window; a test
  // calls it as (window.*c.handle)().
  HWND (TForm1::*handle)() const;
  const wchar_t* class_name;
  LayoutRect place;  // at 96 dpi
  std::wstring caption;
};

// The layout both windows read, with each control's handle and class here.
std::vector<ControlCase> Controls() {
  // Paired with the layout's controls by position: row i here belongs to controls[i]. A control
  // added to the layout or moved in it needs the same change here.
  const struct {
    HWND (TForm1::*handle)() const;
    const wchar_t* class_name;
  } here[] = {
      {&TForm1::Label1, L"Static"},  {&TForm1::Label2, L"Static"},  {&TForm1::Label3, L"Static"},
      {&TForm1::Memo1, L"Edit"},     {&TForm1::Memo2, L"Edit"},     {&TForm1::Memo3, L"Edit"},
      {&TForm1::Button1, L"Button"}, {&TForm1::Button2, L"Button"},
  };
  // Catches a missing or extra row, but not two rows in the wrong order.
  static_assert(sizeof here / sizeof here[0] == kWindowLayout.controls.size());
  std::vector<ControlCase> cases;
  for (std::size_t i = 0; i < kWindowLayout.controls.size(); ++i) {
    const ControlLayout& control = kWindowLayout.controls[i];
    cases.push_back({std::string(control.name), here[i].handle, here[i].class_name, control.place,
                     Wide(control.caption)});
  }
  return cases;
}

TEST_F(WindowTest, WindowHasItsClassCaptionPlaceSizeAndFont) {
  TForm1& window = Open();
  EXPECT_EQ(ClassOf(window.Handle()), L"TForm1");
  EXPECT_EQ(Units(window.Handle()), Wide(kWindowLayout.caption));
  RECT outer{};
  GetWindowRect(window.Handle(), &outer);
  EXPECT_EQ(outer.left, Scaled(kWindowLayout.window.left));
  EXPECT_EQ(outer.top, Scaled(kWindowLayout.window.top));
  EXPECT_EQ(outer.right - outer.left, Scaled(kWindowLayout.window.width));
  EXPECT_EQ(outer.bottom - outer.top, Scaled(kWindowLayout.window.height));
  const LONG_PTR style = GetWindowLongPtrW(window.Handle(), GWL_STYLE);
  // Each part is compared whole, since WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME;
  // a test for non-zero would pass with just one of them.
  for (LONG_PTR part : {WS_CAPTION, WS_SYSMENU, WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_THICKFRAME}) {
    EXPECT_EQ(style & part, part) << std::hex << part;
  }
  EXPECT_FALSE(IsZoomed(window.Handle()));
  EXPECT_FALSE(IsIconic(window.Handle()));
  EXPECT_EQ(GetMenu(window.Handle()), nullptr);

  // One face for all, the layout's.
  for (const ControlCase& c : Controls()) {
    SCOPED_TRACE(c.name);
    auto font = reinterpret_cast<HFONT>(SendMessageW((window.*c.handle)(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    LOGFONTW face{};
    ASSERT_NE(GetObjectW(font, sizeof face, &face), 0);
    EXPECT_EQ(std::wstring(face.lfFaceName), Wide(kWindowLayout.face));
    // A negative height asks for the height of the characters, not of their cell. A point is 1/72
    // inch, so 9 points at 96 dpi would give -12.
    EXPECT_EQ(face.lfHeight, -MulDiv(kWindowLayout.font_points, Dpi(), 72));
    EXPECT_EQ(face.lfWeight, FW_NORMAL);
    EXPECT_FALSE(face.lfItalic);
  }
}

TEST_F(WindowTest, ControlsHaveTheirDesignedClassesPlacesCaptionsAndOrder) {
  TForm1& window = Open();
  // child walks the system's sibling list in step with the layout, so both a wrong order and an
  // extra control are found: after the last case it must be null.
  HWND child = GetWindow(window.Handle(), GW_CHILD);
  for (const ControlCase& c : Controls()) {
    SCOPED_TRACE(c.name);
    HWND control = (window.*c.handle)();
    // The system keeps the controls in the order the layout makes them.
    EXPECT_EQ(child, control);
    child = GetWindow(child, GW_HWNDNEXT);
    EXPECT_EQ(_wcsicmp(ClassOf(control).c_str(), c.class_name), 0) << ClassOf(control).c_str();
    EXPECT_EQ(Units(control), c.caption);
    const RECT place = PlaceInClientArea(control);
    EXPECT_EQ(place.left, Scaled(c.place.left));
    EXPECT_EQ(place.top, Scaled(c.place.top));
    // Wrapped in a wstring to compare the characters; two wchar_t pointers would compare as
    // addresses.
    if (c.class_name == std::wstring(L"Static")) {
      // A caption is sized to its text, at least as designed.
      EXPECT_GE(place.right - place.left, Scaled(c.place.width));
      EXPECT_GE(place.bottom - place.top, Scaled(c.place.height));
    } else {
      EXPECT_EQ(place.right - place.left, Scaled(c.place.width));
      EXPECT_EQ(place.bottom - place.top, Scaled(c.place.height));
    }
  }
  EXPECT_EQ(child, nullptr);
}

struct StyleCase {
  const char* name;
  HWND (TForm1::*handle)() const;
  LONG_PTR present;
  LONG_PTR absent;
};

// With ES_AUTOHSCROLL and WS_HSCROLL from its creation, the area does not wrap.
constexpr LONG_PTR kArea = WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL |
                           WS_HSCROLL | ES_AUTOHSCROLL;
// ES_LEFT is 0 and cannot be tested for, so left alignment shows in the absence of ES_CENTER and
// ES_RIGHT.
constexpr LONG_PTR kNotArea = ES_READONLY | ES_CENTER | ES_RIGHT | WS_DISABLED;
constexpr LONG_PTR kLabelNot = WS_TABSTOP | SS_NOTIFY;

// BS_PUSHBUTTON is 0 as well: a plain button is known by BS_DEFPUSHBUTTON being clear.
const StyleCase kStyles[] = {
    {"Label1", &TForm1::Label1, WS_VISIBLE, kLabelNot},
    {"Label2", &TForm1::Label2, WS_VISIBLE, kLabelNot},
    {"Label3", &TForm1::Label3, WS_VISIBLE, kLabelNot},
    {"Memo1", &TForm1::Memo1, kArea, kNotArea},
    {"Memo2", &TForm1::Memo2, kArea, kNotArea},
    {"Memo3", &TForm1::Memo3, kArea, kNotArea},
    {"Button1", &TForm1::Button1, WS_VISIBLE | WS_TABSTOP, BS_DEFPUSHBUTTON | WS_DISABLED},
    {"Button2", &TForm1::Button2, WS_VISIBLE | WS_TABSTOP, BS_DEFPUSHBUTTON | WS_DISABLED},
};

TEST_F(WindowTest, ControlsHaveTheirStylesAreasStartEmptyWithNoLimitOfTheirOwn) {
  TForm1& window = Open();
  for (const StyleCase& c : kStyles) {
    SCOPED_TRACE(c.name);
    const LONG_PTR style = GetWindowLongPtrW((window.*c.handle)(), GWL_STYLE);
    EXPECT_EQ(style & c.present, c.present) << std::hex << style;
    EXPECT_EQ(style & c.absent, 0) << std::hex << style;
  }
  for (HWND memo : {window.Memo1(), window.Memo2(), window.Memo3()}) {
    EXPECT_EQ(GetWindowTextLengthW(memo), 0);
    // An edit control starts with a limit of some 30 thousand characters for typed and pasted
    // text. Without a raised limit the paste in LargeTextGoesInByPasteAndComesOut would not fit.
    EXPECT_GE(SendMessageW(memo, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
  }
}

// Where the area draws its first character, across: it moves left as the
// area scrolls right.
int FirstCharacterX(HWND memo) {
  // The coordinate is a signed 16-bit number: text scrolled 50 pixels off the left edge gives
  // 0xFFCE, which the cast turns back into -50.
  return static_cast<short>(LOWORD(SendMessageW(memo, EM_POSFROMCHAR, 0, 0)));
}

TEST_F(WindowTest, AreasKeepALongLineOnOneRowScrollAcrossItAndTheCommandsReadItWhole) {
  TForm1& window = Open();
  // Words and one unbroken run: neither is cut into rows.
  std::wstring words;
  for (int word = 0; word < 400; ++word) words += L"s\u0142owo" + std::to_wstring(word) + L' ';
  const std::wstring unbroken(3000, L'7');
  SetWindowTextW(window.Memo1(), (words + L"\r\n" + unbroken + L"\r\nkoniec").c_str());
  PumpMessages();
  // EM_GETLINECOUNT counts rows as drawn, so a wrapping area would give far more than the 3 lines
  // set.
  EXPECT_EQ(SendMessageW(window.Memo1(), EM_GETLINECOUNT, 0, 0), 3);
  const EditLines lines(window.Memo1());
  ASSERT_EQ(lines.Count(), 3u);
  EXPECT_EQ(lines.LineAt(0), DecodeUtf16(std::u16string(words.begin(), words.end())));
  EXPECT_EQ(lines.LineAt(1), Text(3000, U'7'));
  EXPECT_EQ(lines.LineAt(2), U"koniec");

  // The commands' long lines stay one row too, and come back whole.
  Press(window.Button1());
  Press(window.Button2());
  // Three lines, each written with a line break at its end, leave an empty fourth row.
  EXPECT_EQ(SendMessageW(window.Memo2(), EM_GETLINECOUNT, 0, 0), 4);
  EXPECT_EQ(Units(window.Memo3()), words + L"\r\n" + unbroken + L"\r\nkoniec\r\n");
  EXPECT_EQ(SendMessageW(window.Memo3(), EM_GETLINECOUNT, 0, 0), 4);

  // Every area's horizontal bar has a range wider than its page and moves
  // the text across.
  for (HWND memo : {window.Memo1(), window.Memo2(), window.Memo3()}) {
    SCOPED_TRACE(GetDlgCtrlID(memo));
    SCROLLINFO bar{};
    bar.cbSize = sizeof bar;
    bar.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(memo, SB_HORZ, &bar));
    // The range includes both its ends, hence the + 1; it must exceed the page for there to be
    // anything to scroll.
    EXPECT_GT(bar.nMax - bar.nMin + 1, static_cast<int>(bar.nPage));
    const int start = FirstCharacterX(memo);
    SendMessageW(memo, WM_HSCROLL, SB_PAGERIGHT, 0);
    SendMessageW(memo, WM_HSCROLL, SB_PAGERIGHT, 0);
    PumpMessages();
    EXPECT_LT(FirstCharacterX(memo), start - 100);
    EXPECT_GT(GetScrollPos(memo, SB_HORZ), 0);
    SendMessageW(memo, WM_HSCROLL, SB_LEFT, 0);
    PumpMessages();
    EXPECT_EQ(FirstCharacterX(memo), start);
  }
}

TEST_F(WindowTest, CommandsReadAndWriteEveryCharacterAsShown) {
  std::vector<Text> read;
  // Records what the window hands over as source, then writes lines of its own, so that reading
  // and writing are checked apart from the cipher.
  const Command echo = [&read](CipherState&, const std::filesystem::path&, const LineList& source,
                               LineList& target) {
    for (std::size_t i = 0; i < source.Count(); ++i) read.push_back(source.LineAt(i));
    target.Clear();
    target.Append(U"\u017B\u00F3\u0142w\u00A0\u2014 klucz");
    target.Append(U"");
    target.Append(U"\U0001F600\tx");
  };
  TForm1& window = Open(echo);
  SetWindowTextW(window.Memo1(), L"Za\u017C\u00F3\u0142\u0107\r\n\U0001F600\t\u00A0\r\n\r\nend");
  Press(window.Button1());
  // No line break follows "end", so there are four lines, the blank one included. U+1F600 takes
  // two units in the area's UTF-16 but is one character in Text.
  EXPECT_EQ(read,
            (std::vector<Text>{U"Za\u017C\u00F3\u0142\u0107", U"\U0001F600\t\u00A0", U"", U"end"}));
  EXPECT_EQ(Units(window.Memo2()),
            L"\u017B\u00F3\u0142w\u00A0\u2014 klucz\r\n\r\n\U0001F600\tx\r\n");
}

// Counts the texts that reach an area while it lives.
class SetTextCounter {
 public:
  // The window procedure gets the address of count_, so the counter must stay where it is and go
  // before the control does. Count and the id 1 together name the subclass for its removal.
  explicit SetTextCounter(HWND control) : control_(control) {
    SetWindowSubclass(control_, Count, 1, reinterpret_cast<DWORD_PTR>(&count_));
  }
  ~SetTextCounter() { RemoveWindowSubclass(control_, Count, 1); }
  int Value() const { return count_; }

 private:
  static LRESULT CALLBACK Count(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                DWORD_PTR data) {
    if (message == WM_SETTEXT) ++*reinterpret_cast<int*>(data);
    return DefSubclassProc(window, message, wparam, lparam);
  }
  HWND control_;
  int count_ = 0;
};

// The 2000 appends must reach Memo2 as a single WM_SETTEXT, and a command that leaves its target
// alone must cause none in Memo3.
TEST_F(WindowTest, TargetIsUpdatedOnceForManyLinesAndNotAtAllWhenUnwritten) {
  const Command many = [](CipherState&, const std::filesystem::path&, const LineList&,
                          LineList& target) {
    target.Clear();
    for (int i = 0; i < 2000; ++i) target.Append(U"line");
  };
  // By the time this runs Memo2 holds "x" and Memo3 "kept" with its line break, one line each,
  // which makes 2: the break at the end starts no further line.
  const Command reader = [](CipherState&, const std::filesystem::path&, const LineList& source,
                            LineList& target) { EXPECT_EQ(target.Count() + source.Count(), 2u); };
  TForm1& window = Open(many, reader);
  SetWindowTextW(window.Memo3(), L"kept\r\n");
  SetWindowTextW(window.Memo2(), L"");
  SetTextCounter memo2(window.Memo2());
  SetTextCounter memo3(window.Memo3());
  Press(window.Button1());
  EXPECT_EQ(memo2.Value(), 1);
  EXPECT_EQ(LinesOf(window.Memo2()).size(), 2000u);
  SetWindowTextW(window.Memo2(), L"x");
  Press(window.Button2());
  EXPECT_EQ(memo3.Value(), 0);
  EXPECT_EQ(Units(window.Memo3()), L"kept\r\n");
}

TEST_F(WindowTest, KodujThenDekodujRoundTripsWithTheDefaultKey) {
  TForm1& window = Open();
  SetWindowTextW(window.Memo1(), L"Ala ma kota\r\nZa\u017C\u00F3\u0142\u0107 42!");
  Press(window.Button1());
  const std::vector<Text> codes = LinesOf(window.Memo2());
  ASSERT_EQ(codes.size(), 2u);
  // The default key's alphabet holds the space and the Polish letters, so
  // every character has its code and comes back.
  EXPECT_EQ(codes[0].size(), 3 * std::u32string_view(U"Ala ma kota").size());
  EXPECT_EQ(codes[1].size(), 3 * std::u32string_view(U"Za\u017C\u00F3\u0142\u0107 42!").size());
  Press(window.Button2());
  EXPECT_EQ(Units(window.Memo3()), L"Ala ma kota\r\nZa\u017C\u00F3\u0142\u0107 42!\r\n");
}

// Five megabytes, and three times as much once encoded: a paste that the
// areas take in seconds.
constexpr std::size_t kLargeTextSize = 5'000'000;

TEST_F(WindowTest, LargeTextGoesInByPasteAndComesOut) {
  TForm1& window = Open();
  std::wstring text;
  const std::wstring line = L"Homofon-12345-abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJ!";
  while (text.size() < kLargeTextSize) text += line + L"\r\n";
  ASSERT_TRUE(OpenClipboard(window.Handle()));
  EmptyClipboard();
  // CF_UNICODETEXT data ends in a null character, so one more is counted and copied.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // The clipboard takes movable memory, and after SetClipboardData the system owns the block, so
  // there is no GlobalFree.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  ASSERT_NE(memory, nullptr);
  std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(GlobalLock(memory)));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
  SetFocus(window.Memo1());
  SendMessageW(window.Memo1(), WM_PASTE, 0, 0);
  ASSERT_EQ(static_cast<std::size_t>(GetWindowTextLengthW(window.Memo1())), text.size());

  Press(window.Button1());
  // The line has 52 characters, 54 with its break, so 92,593 lines make the 5,000,022 of text.
  // Encoded, each has 3 * 52 + 2 = 158, in all 14,629,694.
  EXPECT_EQ(static_cast<std::size_t>(GetWindowTextLengthW(window.Memo2())),
            text.size() / (line.size() + 2) * (3 * line.size() + 2));
  Press(window.Button2());
  EXPECT_TRUE(Units(window.Memo3()) == text);
}

// Forwards to a target and fails on a given append, as a command that runs out
// of memory midway would.
template <typename CommandFunction, typename Failure>
Command FailingOnce(CommandFunction command, Failure failure) {
  // Shared, because Open takes its Command by value: the copy in the window and the one in the
  // test's table count down the same number.
  auto failures_left = std::make_shared<int>(1);
  return [=](CipherState& state, const std::filesystem::path& directory, const LineList& source,
             LineList& target) {
    // Reads 1 on the first call, which goes on to fail, and 0 or less on each later one, which
    // runs the plain command.
    if ((*failures_left)-- <= 0) {
      command(state, directory, source, target);
      return;
    }
    class FailingTarget final : public LineList {
     public:
      FailingTarget(LineList& target, Failure failure) : target_(target), failure_(failure) {}
      std::size_t Count() const override { return target_.Count(); }
      Text LineAt(std::size_t index) const override { return target_.LineAt(index); }
      void Append(TextView line) override {
        // With 2 to start with, two lines pass to the real target and the third append throws
        // before anything is forwarded.
        if (appends_left_-- == 0) throw failure_;
        target_.Append(line);
      }
      void Clear() override { target_.Clear(); }

     private:
      LineList& target_;
      Failure failure_;
      int appends_left_ = 2;
    } failing(target, failure);
    command(state, directory, source, failing);
  };
}

TEST_F(WindowTest, FailedKodujShowsOneBoxKeepsItsLinesAndTheWindowGoesOn) {
  // The box is expected to show the exception's message, with a full stop added unless it has one,
  // and a text of its own for bad_alloc.
  const struct {
    const char* name;
    Command encode;
    const wchar_t* text;
  } cases[] = {
      {"runtime_error", FailingOnce(EncodeCommand, std::runtime_error("injected failure")),
       L"injected failure."},
      {"bad_alloc", FailingOnce(EncodeCommand, std::bad_alloc()), L"Out of memory."},
      {"message ending in a full stop", FailingOnce(EncodeCommand, std::runtime_error("Done.")),
       L"Done."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1& window = Open(c.encode);
    // Needed before the press: the box is modal, and with nothing to close it Press would not
    // return.
    BoxCloser closer;
    SetWindowTextW(window.Memo1(), L"ab\r\ncd\r\nef\r\ngh\r\n");
    SetWindowTextW(window.Memo2(), L"old codes\r\n");
    Press(window.Button1());
    ASSERT_EQ(closer.Seen().size(), 1u);
    EXPECT_EQ(closer.Seen()[0].text, c.text);
    EXPECT_EQ(closer.Seen()[0].title, L"window_test");
    EXPECT_EQ(closer.Seen()[0].buttons, 1);
    EXPECT_TRUE(closer.Seen()[0].has_icon);
    EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    const std::vector<Text> kept = LinesOf(window.Memo2());
    // Of the four lines in Memo1, two were encoded before the failure, and the old codes are gone;
    // "ab" becomes 2 * 3 = 6 characters.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].size(), 6u);

    // The decoder reads what the failed command left: its tables were loaded.
    Press(window.Button2());
    EXPECT_EQ(Units(window.Memo3()), L"ab\r\ncd\r\n");
    // The one failure is spent, so the same window now encodes all four lines and no second box
    // appears.
    Press(window.Button1());
    EXPECT_EQ(LinesOf(window.Memo2()).size(), 4u);
    EXPECT_EQ(closer.Seen().size(), 1u);
  }
}

TEST_F(WindowTest, BusyCursorShowsWhileACommandRuns) {
  std::vector<bool> busy;
  const Command watch = [&busy](CipherState&, const std::filesystem::path&, const LineList&,
                                LineList&) {
    // LoadCursorW gives a shared system cursor here, so the same handle comes back each time and
    // comparing handles is enough.
    busy.push_back(GetCursor() == LoadCursorW(nullptr, IDC_WAIT));
  };
  TForm1& window = Open(watch, watch);
  Press(window.Button1());
  Press(window.Button2());
  EXPECT_EQ(busy, (std::vector<bool>{true, true}));
  EXPECT_NE(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
}

// A key as the message loop hands it to the window, with the modifier keys
// held as given.
bool Key(TForm1& window, WPARAM key, std::initializer_list<int> held = {}, bool repeated = false) {
  BYTE state[256] = {};
  // The high bit, 0x80, marks a key as held down.
  for (int modifier : held) state[modifier] = 0x80;
  SetKeyboardState(state);
  MSG message{};
  message.hwnd = GetFocus();
  message.message = WM_KEYDOWN;
  message.wParam = key;
  // The low bits hold a repeat count of 1; bit 30 says that the key was already down, as when it
  // is held and repeats.
  message.lParam = 1 | (repeated ? 1L << 30 : 0);
  const bool used = window.PreTranslateMessage(message);
  BYTE none[256] = {};
  // The modifiers are released before the queue is pumped, so nothing handled there sees them
  // held.
  SetKeyboardState(none);
  PumpMessages();
  return used;
}

TEST_F(WindowTest, Memo1HasTheFocusAndTabWalksRoundInTabOrderInsertingNothing) {
  TForm1& window = Open();
  EXPECT_EQ(GetFocus(), window.Memo1());
  const std::vector<HWND> order = {window.Memo2(), window.Memo3(), window.Button1(),
                                   window.Button2(), window.Memo1()};
  for (HWND next : order) {
    EXPECT_TRUE(Key(window, VK_TAB));
    EXPECT_EQ(GetFocus(), next);
  }
  const std::vector<HWND> backwards = {window.Button2(), window.Button1(), window.Memo3()};
  for (HWND previous : backwards) {
    EXPECT_TRUE(Key(window, VK_TAB, {VK_SHIFT}));
    EXPECT_EQ(GetFocus(), previous);
  }
  for (HWND memo : {window.Memo1(), window.Memo2(), window.Memo3()}) {
    EXPECT_EQ(GetWindowTextLengthW(memo), 0);
  }
}

TEST_F(WindowTest, FocusedButtonIsPressedByEnterAloneAndAnAreaKeepsItsEnter) {
  int encodes = 0;
  int decodes = 0;
  const Command count_encodes = [&encodes](CipherState&, const std::filesystem::path&,
                                           const LineList&, LineList&) { ++encodes; };
  const Command count_decodes = [&decodes](CipherState&, const std::filesystem::path&,
                                           const LineList&, LineList&) { ++decodes; };
  TForm1& window = Open(count_encodes, count_decodes);
  const struct {
    const char* name;
    std::initializer_list<int> held;
    bool repeated;
    int presses;
  } cases[] = {
      {"Enter", {}, false, 1},
      {"held Enter repeating", {}, true, 0},
      {"Ctrl+Enter", {VK_CONTROL}, false, 0},
      {"Shift+Enter", {VK_SHIFT}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto [button, count] :
         {std::pair{window.Button1(), &encodes}, std::pair{window.Button2(), &decodes}}) {
      SetFocus(button);
      const int before = *count;
      // The window must claim the key exactly when the key presses the button, and leave it alone
      // in the other cases.
      EXPECT_EQ(Key(window, VK_RETURN, c.held, c.repeated), c.presses > 0);
      EXPECT_EQ(*count - before, c.presses);
    }
  }
  // In an area, Enter is the area's own: a new line, no command.
  SetFocus(window.Memo1());
  EXPECT_FALSE(Key(window, VK_RETURN));
  // Still 2: the plain Enter on each of the two buttons, and nothing from the area.
  EXPECT_EQ(encodes + decodes, 2);
}

TEST_F(WindowTest, SmallWindowScrollsAndControlsKeepTheirPlaces) {
  TForm1& window = Open();
  HWND form = window.Handle();
  const auto has_bars = [form] {
    // The system takes a scroll bar's style away when its range fits the page, so the style bits
    // tell whether a bar is shown.
    return (GetWindowLongPtrW(form, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) != 0;
  };
  const struct {
    int width, height;
    bool scrolls;
  } sizes[] = {{300, 200, true},
               {1200, 800, false},
               {kWindowLayout.window.width, kWindowLayout.window.height, false},
               // Narrower than the controls need, frame and all.
               {kWindowLayout.ClientWidth() - 1, kWindowLayout.ClientHeight() + 5, true}};
  const LayoutRect& memo1 = kWindowLayout.Control("Memo1").place;
  const LayoutRect& memo3 = kWindowLayout.Control("Memo3").place;
  for (const auto& s : sizes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    // These sizes are of the whole window, frame included, unlike a client size.
    SetWindowPos(form, nullptr, 0, 0, Scaled(s.width), Scaled(s.height), SWP_NOMOVE | SWP_NOZORDER);
    PumpMessages();
    EXPECT_EQ(has_bars(), s.scrolls);
    EXPECT_EQ(PlaceInClientArea(window.Memo3()).top, Scaled(memo3.top));
  }
  // Scrolled to the end, the last corner of the layout comes into view; made
  // large again, everything goes back to its place.
  SetWindowPos(form, nullptr, 0, 0, Scaled(300), Scaled(200), SWP_NOMOVE | SWP_NOZORDER);
  // SB_BOTTOM has the same value as SB_RIGHT, so on WM_HSCROLL it means the far right.
  SendMessageW(form, WM_HSCROLL, SB_BOTTOM, 0);
  SendMessageW(form, WM_VSCROLL, SB_BOTTOM, 0);
  PumpMessages();
  RECT client{};
  GetClientRect(form, &client);
  // A RECT's bottom and right lie just past the last pixel, so equality means that the control
  // ends exactly at the edge of the client area.
  EXPECT_EQ(PlaceInClientArea(window.Memo3()).bottom, client.bottom);
  EXPECT_EQ(PlaceInClientArea(window.Button1()).right, client.right);
  SetWindowPos(form, nullptr, 0, 0, Scaled(1200), Scaled(800), SWP_NOMOVE | SWP_NOZORDER);
  PumpMessages();
  EXPECT_EQ(PlaceInClientArea(window.Memo1()).left, Scaled(memo1.left));
  EXPECT_EQ(PlaceInClientArea(window.Memo1()).top, Scaled(memo1.top));
}

TEST_F(WindowTest, ClosingTheWindowEndsTheLoopWithStatusZero) {
  TForm1& window = Open();
  SetWindowTextW(window.Memo1(), L"unsaved");
  // Posted, so that it waits in the queue until RunMessageLoop takes it; the text in Memo1 must
  // not hold up the closing.
  PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(RunMessageLoop(window), 0);
  // The handle must be null once the window is gone, while the TForm1 object itself lives on in
  // the fixture.
  EXPECT_EQ(window.Handle(), nullptr);
}

}  // namespace
}  // namespace homofon
