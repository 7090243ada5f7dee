// Opening named files: the desktop program's FILE and FOLDER arguments, and files or a folder
// dropped on the main window from a file manager, which do the same.

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>
#include <iostream>

#include "app/messages.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/WindowTexts.h"
#include "app/ui/resize.h"
#include "platform/core/StringUtils.h"

namespace velto {

namespace {

QString Problem(const char* text, const QString& path) {
  return QString::fromStdString(Format(text, path.toStdString()));
}

// The local files and folders a drag carries; none when it carries anything else.
QStringList LocalPaths(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  return paths;
}

// The window only opens what is dropped: it takes the drop as a copy, so that the file manager
// never takes it for a move and removes the files.
bool TakeAsCopy(QDropEvent* event) {
  if (!(event->possibleActions() & Qt::CopyAction) || LocalPaths(event->mimeData()).isEmpty()) return false;
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

}  // namespace

void TForm1::OpenNamedFiles(const QStringList& paths) {
  QStringList problems;
  QString folder;
  QStringList names;  // the named files of that folder
  for (const QString& path : paths) {
    const QFileInfo info(QDir::cleanPath(path));  // "photos/" names the folder photos
    if (!info.exists()) {
      problems << Problem(appmsg::kNameNotFound, path);
    } else if (info.isDir() ? !QDir(path).isReadable() : !info.isReadable()) {
      problems << Problem(appmsg::kNotReadable, path);
    } else {
      if (folder.isEmpty()) folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
      if (!info.isDir() && info.absolutePath() == folder) names << info.fileName();
    }
  }
  if (!folder.isEmpty()) {
    DirectoryListBox10->SetDirectory(folder);
    if (DirectoryListBox10->Directory() != folder) {
      problems << Problem(appmsg::kNotReadable, folder);  // a folder that cannot be entered
    } else {
      // The folder may be the one shown already, read before the named files were there.
      FileListBox10->Update();
      FileListBox10->SelectNames(names);
      // The preview shows the focused file, as after a click.
      if (!FileListBox10->FileName().isEmpty()) FileListBox10Click();
    }
  }
  if (problems.isEmpty()) return;
  for (const QString& problem : problems) std::cerr << "velto-image-resizer: " << problem.toStdString() << '\n';
  StatusBar1->showMessage(problems.join(Text(text::kReportSeparator)), kReportShownMs);
}

// Nothing is opened while a batch runs.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!BatchRunning()) TakeAsCopy(event);
}

void TForm1::dropEvent(QDropEvent* event) {
  if (!BatchRunning() && TakeAsCopy(event)) OpenNamedFiles(LocalPaths(event->mimeData()));
}

}  // namespace velto
