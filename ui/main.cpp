#include <QIcon>

#include "core/program_directory.h"
#include "ui/application.h"
#include "ui/tform1.h"

int main(int argc, char** argv) {
  homofon::Application application(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON.png")));

  homofon::TForm1 window(homofon::ProgramDirectory());
  homofon::Form1 = &window;
  window.show();
  // Closing the window ends the loop; nothing is asked and nothing is saved.
  QApplication::exec();
  return 0;
}
