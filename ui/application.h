// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

namespace homofon {

// The application object. A failure that escapes the window's event handling
// is shown in the error box, and the event loop goes on.
class Application final : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Runs a handler that Qt calls through a signal. Qt's signal machinery is not
  // built to be unwound through, so a failure is held here and shown once the
  // event that led to the handler has been delivered.
  static void Guard(const std::function<void()>& handler);

 private:
  static void ShowFailure(std::exception_ptr failure);
};

}  // namespace homofon
