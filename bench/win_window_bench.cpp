// SPDX-License-Identifier: GPL-3.0-or-later
// "Koduj" and "Dekoduj" driven through the Windows window in this process, on
// the texts people paste: one line of 5,000 characters and 5 MB in lines of 80.
// A time runs from the click until the window has handled every message the
// click caused, painting included, and so answers again. Beside each, its
// floor: the same output set again into the same area, from empty, and
// painted. Targets: the long line within 1 s; 5 MB within three
// times the floor.
//
//   window_bench [--key DIR] [RUNS]     (default 3; the median of RUNS is shown)
//
// It needs a display: under wine, run it through scripts/window-bench-windows.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/plain_text.h"
#include "core/text/text.h"
#include "core/text/utf8_path.h"
#include "win/tform1.h"

namespace homofon::bench {
namespace {

// Handles whatever the thread has waiting and paints what needs it: the
// window answers again once this returns.
void Settle(HWND form) {
  RedrawWindow(form, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

double Seconds(const std::function<void()>& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::wstring Units(HWND control) {
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), length + 1)));
  return text;
}

std::wstring EditText(TextView text) {
  // The generated text ends its lines with CR LF already, as an area does.
  const std::u16string units = EncodeUtf16(text);
  return std::wstring(units.begin(), units.end());
}

void Press(TForm1& form, HWND button) {
  SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
  Settle(form.Handle());
}

// The time to set the text that `area` holds into it again, from empty, and
// to paint it: what the control itself costs to take that text.
double Floor(HWND area) {
  const std::wstring text = Units(area);
  SetWindowTextW(area, L"");
  Settle(GetParent(area));
  return Seconds([&] {
    SetWindowTextW(area, text.c_str());
    Settle(GetParent(area));
  });
}

struct Case {
  const char* name;
  Text text;
};

std::string key_directory;  // from the command line

void Run(const Case& c, int runs) {
  TForm1 form(GetModuleHandleW(nullptr), PathFromUtf8(key_directory));
  form.Show(SW_SHOWNORMAL);
  Settle(form.Handle());
  std::fprintf(stderr, "%s: putting the text into Memo1...\n", c.name);
  SetWindowTextW(form.Memo1(), EditText(c.text).c_str());
  Settle(form.Handle());
  struct Command {
    const char* name;
    HWND button;
    HWND target;
  };
  for (const Command& command : {Command{"Koduj", form.Button1(), form.Memo2()},
                                 Command{"Dekoduj", form.Button2(), form.Memo3()}}) {
    std::vector<double> times, floors;
    for (int run = 0; run < runs; ++run) {
      std::fprintf(stderr, "%s: %s, run %d...\n", c.name, command.name, run + 1);
      times.push_back(Seconds([&] { Press(form, command.button); }));
      floors.push_back(Floor(command.target));
    }
    const double time = Median(times), floor = Median(floors);
    std::printf("%-36s %-8s %10.3f s  floor %10.3f s  ratio %6.2f  (%d characters out)\n", c.name,
                command.name, time, floor, time / floor, GetWindowTextLengthW(command.target));
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace homofon::bench

int wmain(int argc, wchar_t** argv) {
  homofon::bench::BenchArguments arguments(
      "[options] [RUNS]",
      "Times Koduj and Dekoduj through the Windows window on one line of 5,000 characters and on "
      "5 MB in lines of 80, each beside the floor of setting the same text into the area.");
  arguments.AddOption("key", "HOMOFON_KEY_DIR", HOMOFON_BIN_DIR, "the key's directory",
                      &homofon::bench::key_directory);
  std::vector<std::string> positional;
  arguments.AddPositional("RUNS", "runs of each command, whose median is shown (3)", 1,
                          &positional);
  arguments.SetProgramName("window_bench");
  std::vector<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::u16string units(reinterpret_cast<const char16_t*>(argv[i]));
    given.push_back(homofon::EncodeUtf8(homofon::DecodeUtf16(units)));
  }
  if (const auto stop = arguments.Parse(given)) return *stop;
  const auto parsed_runs = positional.empty() ? std::optional<long long>(3)
                                              : homofon::bench::ParseCount(positional[0], 1);
  if (!parsed_runs) {
    std::fprintf(stderr, "window_bench: RUNS is a whole number above 0\n");
    return 2;
  }
  const int runs = static_cast<int>(*parsed_runs);
  using homofon::bench::GeneratePlainText;
  const homofon::bench::Case cases[] = {
      {"one line of 5,000 characters", GeneratePlainText(5'000, 5'000)},
      {"5,000,000 characters in lines of 80", GeneratePlainText(5'000'000, 80)},
  };
  std::printf(
      "Median of %d runs. Targets: the long line within 1 s, 5 MB within 3 times the floor.\n",
      runs);
  for (const auto& c : cases) homofon::bench::Run(c, runs);
  return 0;
}
