/*
 * Lists mount points in a combo box: "/" plus the cleaned root path of each valid, ready volume
 * whose type is not in a fixed set of Linux pseudo types, with duplicates removed and the list
 * sorted. Fill runs at construction and again each time the popup opens, and it keeps the shown
 * entry when that entry still exists. SetDrive picks the longest mount point that contains a
 * folder, and OnChange receives the text of an entry the user activates.
 */
#include "app/ui/DriveComboBox.h"

#include <QDir>
#include <QStorageInfo>
#include <QStringList>
#include <algorithm>
#include <set>

namespace velto {

bool IsRealFileSystem(const QByteArray& type) {
  // Kernel and memory file systems that a Linux machine mounts for itself.
  static const std::set<QByteArray> kPseudo = {
      "autofs",   "binfmt_misc", "bpf",        "cgroup",    "cgroup2", "configfs", "debugfs", "devpts",
      "devtmpfs", "efivarfs",    "fusectl",    "hugetlbfs", "mqueue",  "nsfs",     "proc",    "pstore",
      "ramfs",    "rpc_pipefs",  "securityfs", "selinuxfs", "sysfs",   "tmpfs",    "tracefs"};
  // A volume with an empty type name is treated as not real.
  return !type.isEmpty() && kPseudo.count(type) == 0;
}

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
  Fill();
  connect(this, &QComboBox::activated, this, [this](int index) {
    if (OnChange && index >= 0) OnChange(itemText(index));
  });
}

void TDriveComboBox::Fill() {
  const QString shown = currentText();
  QStringList mountPoints{"/"};  // the root holds every folder, whatever its type
  for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
    if (volume.isValid() && volume.isReady() && IsRealFileSystem(volume.fileSystemType()))
      mountPoints.push_back(QDir::cleanPath(volume.rootPath()));
  mountPoints.removeDuplicates();
  std::sort(mountPoints.begin(), mountPoints.end());
  clear();
  addItems(mountPoints);
  // findText gives -1 when the previous entry is gone, so the first item is shown instead.
  setCurrentIndex(std::max(0, findText(shown)));
}

void TDriveComboBox::SetDrive(const QString& folder) {
  int best = -1;
  for (int i = 0; i < count(); ++i) {
    const QString mountPoint = itemText(i);
    // The added '/' keeps /mnt/data from seeming to hold /mnt/database, while "/" holds every
    // folder.
    const bool holds = mountPoint == "/" || folder == mountPoint || folder.startsWith(mountPoint + '/');
    // For /mnt/data/pics, with "/" and "/mnt/data" listed, both hold it and the longer "/mnt/data"
    // wins; on equal lengths the earlier item stays.
    if (holds && (best < 0 || mountPoint.size() > itemText(best).size())) best = i;
  }
  if (best >= 0) setCurrentIndex(best);
}

void TDriveComboBox::showPopup() {
  Fill();
  QComboBox::showPopup();
}

}  // namespace velto
