// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/error_box.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "ui/qt_text.h"
#include "window_rules/error_box_rules.h"

namespace homofon {

namespace {

Text QtLowerCase(TextView text) { return ToText(ToQString(text).toLower()); }

}  // namespace

QString ApplicationTitle(const QString& program_file) {
  return ToQString(
      homofon::ApplicationTitle(ToText(QFileInfo(program_file).fileName()), QtLowerCase));
}

QString ErrorBoxText(const QString& message) {
  return ToQString(homofon::ErrorBoxText(ToText(message)));
}

void ShowErrorBox(const QString& message, QWidget* parent) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(QCoreApplication::applicationFilePath()),
                  ErrorBoxText(message), QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace homofon
