// SPDX-License-Identifier: GPL-3.0-or-later
#include <windows.h>

#include <exception>

#include "core/platform/program_directory.h"
#include "win/error_box.h"
#include "win/tform1.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*command_line*/,
                    int show_command) {
  try {
    // The design's Form1, the one window, lives here for the whole run. Its
    // handlers reach the areas through their own window, so nothing needs a
    // program-wide name for it.
    homofon::TForm1 form1(instance, homofon::ProgramDirectory());
    form1.Show(show_command);
    // Closing the window ends the loop; nothing is asked and nothing is saved.
    return homofon::RunMessageLoop(form1);
  } catch (...) {
    // The window could not even be made: say why, as for a failed command.
    homofon::ShowErrorBox(nullptr, std::current_exception());
    return 1;
  }
}
