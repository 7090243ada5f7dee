/*
 * Sends a file to the Trash and, if that raises, shows the message in a modal error box over the
 * active window. The caller learns nothing of the outcome.
 */
#include "app/ui/winsi.h"

#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>

#include "app/ui/WindowTexts.h"
#include "app/ui/resize.h"
#include "platform/core/Exceptions.h"
#include "platform/trash/Trash.h"

namespace velto {

void MoveToRecycleBin(const QString& path) {
  const std::string file = path.toStdString();
  struct stat status {};
  // An empty path, a missing entry or a folder returns at once. lstat does not follow links, so a
  // link to a folder is still sent.
  if (file.empty() || ::lstat(file.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return;
  try {
    MoveFileToTrash(file);
  } catch (const Exception& failure) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, QString::fromStdString(failure.Message()),
                    QMessageBox::NoButton, QApplication::activeWindow());
    box.addButton(Text(text::kOk), QMessageBox::AcceptRole);
    box.exec();
  }
}

}  // namespace velto
