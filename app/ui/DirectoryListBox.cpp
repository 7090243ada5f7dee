/*
 * Shows a folder as a list. It has one line per folder from the root down to that folder, indented
 * by depth, followed by its subfolders sorted by name without regard to case. Each line keeps its
 * full path in kPathRole. SetDirectory cleans the path, makes it the process's current directory
 * and rebuilds through Update, which then calls OnChange. A double click or Enter hands a line's
 * stored path back to SetDirectory.
 */
#include "app/ui/DirectoryListBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>

#include "app/ui/NameOrder.h"

namespace velto {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kIndentPerLevel = 2;  // blanks before a folder's name, per level below the root

// The shown text is indent plus name; the path used for opening is kept apart in kPathRole, so the
// indent never reaches it.
QListWidgetItem* FolderLine(const QString& name, const QString& path, int level, QStyle::StandardPixmap icon) {
  auto* item =
      new QListWidgetItem(QApplication::style()->standardIcon(icon), QString(level * kIndentPerLevel, ' ') + name);
  item->setData(kPathRole, path);
  return item;
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { OpenItem(item); });
}

void TDirectoryListBox::SetDirectory(const QString& directory) {
  if (directory.isEmpty()) return;
  const QString path = QDir::cleanPath(QDir(directory).absolutePath());
  // The comparison uses the cleaned absolute path, so a relative path or "x/../x" that names the
  // shown folder does nothing and fires no OnChange.
  if (path == directory_) return;
  // directory_ changes only after setCurrent succeeds, so an unenterable folder leaves the list
  // and the current directory as they were.
  if (!QFileInfo(path).isDir() || !QDir::setCurrent(path)) return;
  directory_ = path;
  Update();
}

void TDirectoryListBox::Update() {
  Build();
  if (OnChange) OnChange();
}

void TDirectoryListBox::Build() {
  clear();
  if (directory_.isEmpty()) return;

  // The path from the root down: "/", then each folder on the way.
  QStringList parts = directory_.split('/', Qt::SkipEmptyParts);
  addItem(FolderLine("/", "/", 0, QStyle::SP_DriveHDIcon));
  QString path;
  // For "/usr/local/lib" the parts are usr, local and lib, giving lines at levels 1, 2 and 3 with
  // paths /usr, /usr/local and /usr/local/lib.
  for (int i = 0; i < parts.size(); ++i) {
    path += '/' + parts[i];
    addItem(FolderLine(parts[i], path, i + 1, QStyle::SP_DirOpenIcon));
  }
  // The last path line is the shown folder itself.
  setCurrentRow(count() - 1);

  QStringList subfolders = QDir(directory_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
  std::sort(subfolders.begin(), subfolders.end(),
            [](const QString& a, const QString& b) { return NameLessIgnoringCase(a, b); });
  // Subfolders sit one level below the shown folder, at parts.size() + 1. At the root there are no
  // parts, so they sit at level 1.
  for (const QString& name : subfolders)
    addItem(FolderLine(name, QDir(directory_).filePath(name), parts.size() + 1, QStyle::SP_DirClosedIcon));
}

void TDirectoryListBox::OpenItem(const QListWidgetItem* item) {
  // Opening the shown folder's own line changes nothing, because SetDirectory returns on an equal
  // path.
  if (item) SetDirectory(item->data(kPathRole).toString());
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OpenItem(currentItem());
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

}  // namespace velto
