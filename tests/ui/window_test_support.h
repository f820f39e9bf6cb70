// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/application.h"

#include "tests/support/temporary_directory.h"

namespace homofon::testing {

// The program's own application object, made once per test program and kept to
// the end, so that a failure reaches the error box just as in the program.
inline Application& TestApplication() {
  static int argc = 1;
  static char name[] = "window_test";
  static char* argv[] = {name, nullptr};
  static Application* application = new Application(argc, argv);
  return *application;
}

// What the error box showed.
struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Watches for modal message boxes while it lives; records each one and closes
// it with its OK button, as the person would, so a test never waits on a box.
class BoxCloser {
 public:
  BoxCloser() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      seen_.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
      if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
      } else {
        box->reject();
      }
    });
    timer_.start();
  }

  const std::vector<SeenBox>& Seen() const { return seen_; }

 private:
  QTimer timer_;
  std::vector<SeenBox> seen_;
};

}  // namespace homofon::testing
