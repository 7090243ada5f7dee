#pragma once
// TDriveComboBox: the machine's "drives", which here are its mounted file systems, each shown by
// its mount point. Pseudo file systems (proc, sysfs, tmpfs and their kind) are left out.

#include <QComboBox>
#include <QString>
#include <functional>

namespace velto {

class TDriveComboBox : public QComboBox {
 public:
  explicit TDriveComboBox(QWidget* parent);

  // Reads the mounted file systems again.
  void Fill();
  // Shows the file system that holds the folder (the deepest mount point above it).
  void SetDrive(const QString& folder);

  // The user chose a file system; its mount point is passed.
  std::function<void(const QString& mountPoint)> OnChange;

 protected:
  void showPopup() override;
};

// Whether a file system of that type holds files of the user's (not proc, sysfs, tmpfs, ...).
bool IsRealFileSystem(const QByteArray& type);

}  // namespace velto
