#pragma once
// The order of the browser's lists: alphabetical without regard to case; names that differ only
// in case keep a fixed order among themselves.

#include <QString>

namespace velto {

inline bool NameLessIgnoringCase(const QString& a, const QString& b) {
  const int folded = QString::compare(a, b, Qt::CaseInsensitive);
  return folded != 0 ? folded < 0 : a < b;
}

}  // namespace velto
