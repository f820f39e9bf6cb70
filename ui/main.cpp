// SPDX-License-Identifier: GPL-3.0-or-later
#include <QIcon>

#include "core/platform/program_directory.h"
#include "ui/application.h"
#include "ui/tform1.h"

int main(int argc, char** argv) {
  homofon::Application application(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON.png")));

  // The design's Form1, the one window, lives here for the whole run. Its
  // handlers reach the areas through their own window, so nothing needs a
  // program-wide name for it.
  homofon::TForm1 form1(homofon::ProgramDirectory());
  form1.show();
  // Closing the window ends the loop; nothing is asked and nothing is saved.
  QApplication::exec();
  return 0;
}
