// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace homofon {

// The title that the error box carries: the program file's name without its
// folder, cut before its first ".", every character after the first in lower
// case. The first character is left as it is.
QString ApplicationTitle(const QString& program_file);

// The message as the box shows it: a "." is added when the message is not empty
// and its last character comes after "." in code order.
QString ErrorBoxText(const QString& message);

// Shows `message` in a modal box with an OK button and the error icon, titled
// after the running program, and returns once the person has closed it.
void ShowErrorBox(const QString& message, QWidget* parent = nullptr);

}  // namespace homofon
