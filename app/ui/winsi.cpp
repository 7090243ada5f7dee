#include "app/ui/winsi.h"

#include <QFile>
#include <QFileInfo>

namespace velto {

void MoveToRecycleBin(const QString& path) {
  const QFileInfo file(path);
  if (path.isEmpty() || !file.exists() || file.isDir()) return;
  QFile::moveToTrash(file.absoluteFilePath());
}

}  // namespace velto
