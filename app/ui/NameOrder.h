#pragma once
// The order of the browser's lists, for Qt's strings: the rule of
// app/FileListing.h.

#include <QByteArray>
#include <QString>

#include "app/FileListing.h"

namespace velto {

inline bool NameLessIgnoringCase(const QString& a, const QString& b) {
  const QByteArray x = a.toUtf8(), y = b.toUtf8();
  return NameLessIgnoringCase(std::string_view(x.constData(), static_cast<size_t>(x.size())),
                              std::string_view(y.constData(), static_cast<size_t>(y.size())));
}

}  // namespace velto
