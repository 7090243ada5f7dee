#pragma once
// TFileListBox: the image files of one folder, by bare name, for the commands to work on.

#include <QListWidget>
#include <QString>
#include <QStringList>
#include <functional>

#include "app/FileListing.h"
#include "app/formats/PictureFormats.h"

namespace velto {

class TFileListBox : public QListWidget {
 public:
  explicit TFileListBox(QWidget* parent);

  // Wildcard patterns separated by ";", matched without regard to letter case.
  QString Mask() const { return mask_; }
  void SetMask(const QString& mask);

  QString Directory() const { return directory_; }
  // Shows the files of another folder; the shown one is not read again.
  void SetDirectory(const QString& directory);
  // Reads the folder again: ListFolderFiles (app/FileListing.h), which velto-resize shares for
  // its folder arguments. The folder also becomes the process's current directory. Selections
  // are cleared.
  void Update();

  // The full path of the focused item when that item is selected, otherwise empty.
  QString FileName() const;

  // The user changed the selection (by mouse or keys; refreshing and the program's own
  // selecting do not count).
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;
  std::function<void(int key, Qt::KeyboardModifiers modifiers)> OnKeyUp;

  // The program's own selecting, which OnClick does not report. SelectOnly focuses the row and
  // makes it the only selected item; outside the list nothing is selected.
  void SelectOnly(int row);
  void SelectAllItems();
  // Selects exactly the items of these names and focuses the first of them in list order.
  void SelectNames(const QStringList& names);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  QString mask_ = QString::fromStdString(PictureMask());
  QString directory_;
  bool quiet_ = false;  // set while the program itself changes the items or the selection
  bool selectAllHeld_ = false;  // Ctrl+A went down and its A is not up yet
};

}  // namespace velto
