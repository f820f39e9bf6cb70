// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/application.h"

#include <string>
#include <utility>

#include "ui/error_box.h"
#include "ui/qt_text.h"
#include "window_rules/error_box_rules.h"

namespace homofon {

namespace {

// Held between Guard() and the end of the event that is being delivered; one
// thread, and a new failure cannot start before the box of the last one closes.
std::exception_ptr pending_failure;

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
  bool result = false;
  try {
    result = QApplication::notify(receiver, event);
  } catch (...) {
    ShowFailure(std::current_exception());
    return false;
  }
  if (pending_failure) ShowFailure(std::exchange(pending_failure, nullptr));
  return result;
}

void Application::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    // A handler reached without an event (a test calling click(), say) still
    // reports its failure, at the next event.
    if (!pending_failure) pending_failure = std::current_exception();
  }
}

void Application::ShowFailure(std::exception_ptr failure) {
  ShowErrorBox(ToQString(FailureMessage(std::move(failure))));
}

}  // namespace homofon
