// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <string>

#include "core/text/text.h"

// The window's text is Qt's UTF-16; the core's is code points.
namespace homofon {

inline Text ToText(QStringView units) {
  return DecodeUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(units.utf16()),
                                         static_cast<std::size_t>(units.size())));
}

inline QString ToQString(TextView text) {
  const std::u16string units = EncodeUtf16(text);
  return QString(reinterpret_cast<const QChar*>(units.data()),
                 static_cast<qsizetype>(units.size()));
}

}  // namespace homofon
