// SPDX-License-Identifier: GPL-3.0-or-later
// Looks at the running window from outside, as a person's tools would, and
// prints what it finds, one fact a line, in UTF-8:
//   window_probe layout   the window, its controls in the system's order, and
//                         the control with the focus
//   window_probe designed the layout both windows read, at 96 dpi: the window's
//                         place and size, then each control's kind, place and
//                         caption, in the order they are made
//   window_probe boxes    the message boxes of the window's process: title, text
//   window_probe icon EXE OUT.ico   the program's MAINICON, written as an .ico
//   window_probe version EXE        the program's version resource
// Exit status 0, or 1 with a reason when there is nothing to look at.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "window_rules/window_layout.h"

namespace {

// Converts in two calls, the first of which only returns the size needed. Lengths are explicit, so
// no terminator is counted. Empty text is handled apart because the function fails on a length of
// 0.
std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

// The buffer starts zeroed, so a window that does not answer within 5 seconds gives an empty
// string. Text beyond 511 characters is cut off.
std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  // WM_GETTEXT reaches a window of another process; GetWindowText would not
  // ask a control there.
  SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 5000,
                      nullptr);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

int Layout() {
  HWND form = FindWindowW(L"TForm1", L"Form1");
  if (!form) {
    std::puts("no window");
    return 1;
  }
  RECT outer{}, client{};
  GetWindowRect(form, &outer);
  GetClientRect(form, &client);
  HDC screen = GetDC(nullptr);
  std::printf("dpi %d\n", GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  std::printf("window %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
              outer.bottom - outer.top);
  DWORD thread = GetWindowThreadProcessId(form, nullptr);
  // GetFocus would only tell of the calling thread's windows, while GetGUIThreadInfo can be asked
  // about a thread of another process. It fails unless cbSize is set first.
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(thread, &gui);
  for (HWND child = GetWindow(form, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT place{};
    GetWindowRect(child, &place);
    // From screen coordinates to the form's client area; the RECT is passed as its two corner
    // points.
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&place), 2);
    const std::wstring kind = ClassOf(child);
    const bool area = _wcsicmp(kind.c_str(), L"Edit") == 0;
    // An area's text is left out: its line breaks would spoil the output of one fact a line.
    std::printf("control %s %ld %ld %ld %ld %08lx %s%s\n", Utf8(kind).c_str(), place.left,
                place.top, place.right - place.left, place.bottom - place.top,
                static_cast<unsigned long>(GetWindowLongPtrW(child, GWL_STYLE)),
                area ? "" : Utf8(TextOf(child)).c_str(), child == gui.hwndFocus ? " [focus]" : "");
  }
  return 0;
}

// #32770 is the system's class for dialogs, message boxes among them. Returning TRUE keeps the
// enumeration going, so more than one box can be collected.
BOOL CALLBACK CollectBox(HWND window, LPARAM boxes) {
  if (ClassOf(window) == L"#32770" && IsWindowVisible(window)) {
    reinterpret_cast<std::vector<HWND>*>(boxes)->push_back(window);
  }
  return TRUE;
}

// Looks at the windows of the form's thread alone. With no box open it prints nothing and still
// returns 0.
int Boxes() {
  HWND form = FindWindowW(L"TForm1", L"Form1");
  if (!form) {
    std::puts("no window");
    return 1;
  }
  std::vector<HWND> boxes;
  EnumThreadWindows(GetWindowThreadProcessId(form, nullptr), CollectBox,
                    reinterpret_cast<LPARAM>(&boxes));
  for (HWND box : boxes) {
    std::wstring text;
    int buttons = 0;
    bool icon = false;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      const std::wstring kind = ClassOf(child);
      const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
      if (_wcsicmp(kind.c_str(), L"Button") == 0 && (style & WS_VISIBLE)) ++buttons;
      if (_wcsicmp(kind.c_str(), L"Static") == 0) {
        // The static type is a number in the low bits, not a flag of its own, so it is masked out
        // before it is compared.
        if ((style & SS_TYPEMASK) == SS_ICON) {
          icon = true;
        } else {
          text += TextOf(child);
        }
      }
    }
    std::printf("box\t%s\t%s\t%d button(s)%s\n", Utf8(TextOf(box)).c_str(), Utf8(text).c_str(),
                buttons, icon ? "\ticon" : "");
  }
  return 0;
}

#pragma pack(push, 2)
// With the packing of 2 this takes 14 bytes, 4 + 4 + 4 + 2. Default alignment would pad it to 16,
// and the entries after the first would be read from the wrong place.
struct GroupEntry {  // one image of an icon group, as the resource holds it
  BYTE width, height, colours, reserved;
  WORD planes, bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

// Builds the .ico in three parts: a 6-byte header, one 16-byte entry for each image, then the
// bytes of the images. The entries in the resource and in the file share their first 12 bytes;
// after them the file has a 4-byte offset where the resource has the 2-byte id.
int Icon(const wchar_t* program, const wchar_t* out) {
  HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    std::puts("cannot open the program");
    return 1;
  }
  HRSRC group = FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  if (!group) {
    std::puts("no MAINICON");
    return 1;
  }
  const auto* header = static_cast<const WORD*>(LockResource(LoadResource(module, group)));
  const WORD count = header[2];
  const auto* entries = reinterpret_cast<const GroupEntry*>(header + 3);
  std::FILE* file = _wfopen(out, L"wb");
  if (!file) return 1;
  const WORD directory[3] = {0, 1, count};
  std::fwrite(directory, sizeof directory, 1, file);
  // The first image follows the header and all the entries: with 2 images, at 6 + 32 = 38. Each
  // later one starts where the one before it ends.
  DWORD offset = 6 + 16 * count;
  for (WORD i = 0; i < count; ++i) {
    std::printf("image %u x %u, %u colours, %u bits\n", entries[i].width, entries[i].height,
                entries[i].colours, entries[i].bits);
    std::fwrite(&entries[i], 12, 1, file);
    std::fwrite(&offset, 4, 1, file);
    offset += entries[i].bytes;
  }
  // The same order as above, since the offsets already written count on it; 3 is RT_ICON, a single
  // image.
  for (WORD i = 0; i < count; ++i) {
    HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(entries[i].id), MAKEINTRESOURCEW(3));
    std::fwrite(LockResource(LoadResource(module, image)), 1, SizeofResource(module, image), file);
  }
  std::fclose(file);
  return 0;
}

int Version(const wchar_t* program) {
  DWORD ignored = 0;
  std::vector<BYTE> data(GetFileVersionInfoSizeW(program, &ignored));
  if (data.empty() ||
      !GetFileVersionInfoW(program, 0, static_cast<DWORD>(data.size()), data.data())) {
    std::puts("no version");
    return 1;
  }
  for (const wchar_t* name : {L"ProductName", L"FileVersion", L"OriginalFilename"}) {
    wchar_t* value = nullptr;
    UINT length = 0;
    // The strings are filed under language 0409, US English, and code page 04B0, which is 1200,
    // Unicode. A name not found there is skipped without an error.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&value), &length)) {
      std::printf("%s %s\n", Utf8(name).c_str(), Utf8(value).c_str());
    }
  }
  return 0;
}

// Prints the plain layout numbers without looking for a window. Unlike Layout(), it gives no style
// and prints the caption of an area too.
int Designed() {
  using homofon::ControlKind;
  using homofon::kWindowLayout;
  const homofon::LayoutRect& window = kWindowLayout.window;
  std::printf("window %d %d %d %d\n", window.left, window.top, window.width, window.height);
  for (const homofon::ControlLayout& control : kWindowLayout.controls) {
    const char* kind = control.kind == ControlKind::kLabel  ? "Static"
                       : control.kind == ControlKind::kArea ? "Edit"
                                                            : "Button";
    std::printf("control %s %d %d %d %d %.*s\n", kind, control.place.left, control.place.top,
                control.place.width, control.place.height, static_cast<int>(control.caption.size()),
                control.caption.data());
  }
  return 0;
}

}  // namespace

// A missing or unknown word, or the wrong number of arguments for icon and version, falls through
// to the usage line and status 2, apart from the 1 of a command that found nothing.
int wmain(int argc, wchar_t** argv) {
  const std::wstring what = argc > 1 ? argv[1] : L"";
  if (what == L"layout") return Layout();
  if (what == L"designed") return Designed();
  if (what == L"boxes") return Boxes();
  if (what == L"icon" && argc == 4) return Icon(argv[2], argv[3]);
  if (what == L"version" && argc == 3) return Version(argv[2]);
  std::puts("usage: window_probe layout | designed | boxes | icon EXE OUT.ico | version EXE");
  return 2;
}
