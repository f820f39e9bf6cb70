// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace homofon {

// The keys that the window's controls answer to beyond Qt's own behaviour:
// Shift+Enter in a text area starts a new paragraph, as Enter does, rather
// than a line break inside one; Enter on a focused button presses it, as Space
// does, though no button is a default button.
class KeyboardRules final : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace homofon
