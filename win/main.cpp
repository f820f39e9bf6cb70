#include <windows.h>

#include <exception>

#include "core/program_directory.h"
#include "win/error_box.h"
#include "win/tform1.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*command_line*/,
                    int show_command) {
  try {
    homofon::TForm1 window(instance, homofon::ProgramDirectory());
    homofon::Form1 = &window;
    window.Show(show_command);
    // Closing the window ends the loop; nothing is asked and nothing is saved.
    return homofon::RunMessageLoop(window);
  } catch (...) {
    // The window could not even be made: say why, as for a failed command.
    homofon::ShowErrorBox(nullptr, std::current_exception());
    return 1;
  }
}
