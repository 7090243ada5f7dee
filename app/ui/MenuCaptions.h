#pragma once
// Menu captions exactly as set. Qt reads "&" in a menu text as the mark of a keyboard accelerator;
// these menus show folder paths and compare them with folder paths, so "&" is kept literal.

#include <QAction>
#include <QString>

namespace velto {

inline void SetCaption(QAction* item, const QString& caption) { item->setText(QString(caption).replace('&', "&&")); }

inline QString Caption(const QAction* item) { return QString(item->text()).replace("&&", "&"); }

}  // namespace velto
