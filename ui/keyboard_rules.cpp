// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/keyboard_rules.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace homofon {

namespace {

// Filters key presses, turning Enter into a paragraph break or a click and leaving other events to
// the control.
bool IsEnter(const QKeyEvent& key) {
  return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

}  // namespace

bool KeyboardRules::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<const QKeyEvent&>(*event);
  if (!IsEnter(key)) return false;
  // Keypad Enter carries KeypadModifier; left in, it would fail both exact comparisons below.
  const Qt::KeyboardModifiers others = key.modifiers() & ~Qt::KeypadModifier;
  if (auto* memo = qobject_cast<QPlainTextEdit*>(watched)) {
    if (others != Qt::ShiftModifier || memo->isReadOnly()) return false;
    QTextCursor cursor = memo->textCursor();
    cursor.insertBlock();
    memo->setTextCursor(cursor);
    return true;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
    // A held key repeats, so only its first press clicks.
    if (others != Qt::NoModifier || key.isAutoRepeat()) return false;
    button->click();
    // True keeps the handled key from reaching the button.
    return true;
  }
  return false;
}

}  // namespace homofon
