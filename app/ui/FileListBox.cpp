/*
 * Lists the files of one folder that match a mask, as bare names, and turns the widget's signals
 * into three plain callbacks. quiet_ is raised around every change the program makes to the items
 * or the selection, so itemSelectionChanged reaches OnClick only for the user's changes. Ctrl+A is
 * taken on its press and reported on its release through OnKeyUp, with selectAllHeld_ remembering
 * the press.
 */
#include "app/ui/FileListBox.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <string>
#include <vector>

#include "app/FileListing.h"

namespace velto {

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    // During clear, addItems and the Select methods quiet_ is set, so their selection changes do
    // not look like the user's.
    if (!quiet_ && OnClick) OnClick();
  });
  connect(this, &QListWidget::itemDoubleClicked, this, [this] {
    if (OnDblClick) OnDblClick();
  });
}

void TFileListBox::SetMask(const QString& mask) {
  if (mask == mask_) return;
  mask_ = mask;
  Update();
}

void TFileListBox::SetDirectory(const QString& directory) {
  // The shown folder is not read again here; Update is the way to refresh it.
  if (directory == directory_) return;
  directory_ = directory;
  Update();
}

void TFileListBox::Update() {
  QStringList names;
  // When the folder cannot become the current directory or ListFolderFiles gives no value, the
  // list is emptied rather than left as it was.
  if (!directory_.isEmpty() && QDir::setCurrent(directory_))
    for (const std::string& name : ListFolderFiles(QFile::encodeName(directory_).toStdString(), mask_.toStdString())
                                       .value_or(std::vector<std::string>()))
      names.push_back(QFile::decodeName(name.c_str()));
  // Clearing and refilling drop the selection, which would otherwise emit itemSelectionChanged.
  quiet_ = true;
  clear();
  addItems(names);
  quiet_ = false;
}

QString TFileListBox::FileName() const {
  const QListWidgetItem* focused = currentItem();
  // A focused item that is not selected, as after a Ctrl-click that deselects it, gives an empty
  // name.
  if (!focused || !focused->isSelected()) return QString();
  return QDir(directory_).filePath(focused->text());
}

void TFileListBox::SelectOnly(int row) {
  quiet_ = true;
  clearSelection();
  // A row outside the list, such as -1, leaves nothing selected, because clearSelection has
  // already run.
  if (row >= 0 && row < count()) setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  quiet_ = false;
}

void TFileListBox::SelectAllItems() {
  quiet_ = true;
  selectAll();
  quiet_ = false;
}

void TFileListBox::SelectNames(const QStringList& names) {
  quiet_ = true;
  clearSelection();
  bool focused = false;
  for (int row = 0; row < count(); ++row) {
    QListWidgetItem* entry = item(row);
    // Names are compared exactly, letter case included, and a name that is not in the list is
    // ignored.
    if (!names.contains(entry->text())) continue;
    // Only the first match takes the focus. Later matches join the selection without moving it, so
    // the first in list order stays current.
    if (!focused) setCurrentItem(entry, QItemSelectionModel::Select);
    else entry->setSelected(true);
    focused = true;
  }
  quiet_ = false;
}

void TFileListBox::keyPressEvent(QKeyEvent* event) {
  // Selecting everything belongs to the key's release (OnKeyUp), not to the list's own keys.
  if (event->matches(QKeySequence::SelectAll)) {
    // The list's own select-all is withheld; the selecting is left to the OnKeyUp handler.
    selectAllHeld_ = true;
    event->accept();
    return;
  }
  QListWidget::keyPressEvent(event);
}

void TFileListBox::keyReleaseEvent(QKeyEvent* event) {
  Qt::KeyboardModifiers modifiers = event->modifiers();
  if (event->key() == Qt::Key_A && !event->isAutoRepeat()) {
    // Ctrl let go a moment before the A still makes Ctrl+A.
    if (selectAllHeld_) modifiers |= Qt::ControlModifier;
    selectAllHeld_ = false;
  }
  // Auto-repeat releases are dropped, so a held key reports a single release; the base handler
  // still sees every release.
  if (!event->isAutoRepeat() && OnKeyUp) OnKeyUp(event->key(), modifiers);
  QListWidget::keyReleaseEvent(event);
}

}  // namespace velto
