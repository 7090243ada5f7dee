#pragma once
// TDirectoryListBox: the path from the root to the shown folder, one line per folder, followed by
// the shown folder's subfolders. A double click or Enter on a line opens that folder.

#include <QListWidget>
#include <QString>
#include <functional>

namespace velto {

class TDirectoryListBox : public QListWidget {
 public:
  explicit TDirectoryListBox(QWidget* parent);

  // The shown folder's full path.
  QString Directory() const { return directory_; }
  // Shows another folder and makes it the process's current directory. An empty path or the
  // shown folder changes nothing; a folder that cannot be entered leaves the list where it was.
  void SetDirectory(const QString& directory);
  // Reads the shown folder's subfolders again and passes the folder on (OnChange).
  void Update();

  // The shown folder changed, or was read again.
  std::function<void()> OnChange;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Build();
  void OpenItem(const QListWidgetItem* item);

  QString directory_;
};

}  // namespace velto
