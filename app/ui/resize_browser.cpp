// The folder browser of TForm1: how its three controls follow each other, the file list's keys
// and refresh, the recent folders kept in the settings store, and the well-known folders.

#include <QDir>
#include <QMenu>
#include <QString>
#include <array>
#include <string>

#include "app/reg.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/DriveComboBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/MenuCaptions.h"
#include "app/ui/resize.h"
#include "app/ui/winsi.h"
#include "platform/settings/XdgPaths.h"

namespace velto {

namespace {

std::string RecentName(int slot) { return "Recent" + std::to_string(slot); }

}  // namespace

void TForm1::ConnectBrowser() {
  DriveComboBox10->OnChange = [this](const QString& mountPoint) {
    DirectoryListBox10->SetDirectory(mountPoint);
    // A file system that cannot be entered leaves the browser, and so the box, where it was.
    DriveComboBox10->SetDrive(DirectoryListBox10->Directory());
  };
  DirectoryListBox10->OnChange = [this] {
    FileListBox10->SetDirectory(DirectoryListBox10->Directory());
    DriveComboBox10->SetDrive(DirectoryListBox10->Directory());
  };
  FileListBox10->OnClick = [this] { FileListBox10Click(); };
  connect(FileListBox10, &QListWidget::currentItemChanged, this, [this] { UpdateSizePanel(); });
  FileListBox10->OnDblClick = [this] { FileListBox10DblClick(); };
  FileListBox10->OnKeyUp = [this](int key, Qt::KeyboardModifiers modifiers) { FileListBox10KeyUp(key, modifiers); };
  FileListBox10->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FileListBox10, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->popup(FileListBox10->viewport()->mapToGlobal(at)); });
  // Until the first activation opens the most recent folder, the browser shows where the
  // program was started.
  DirectoryListBox10->SetDirectory(QDir::currentPath());
}

void TForm1::Osvezi() {
  // Nothing here reports a failure: a folder that cannot be read simply lists nothing.
  const int focused = FileListBox10->currentRow();
  FileListBox10->Update();
  DirectoryListBox10->Update();
  FileListBox10->SelectOnly(focused);
}

void TForm1::P1Click() { Osvezi(); }

void TForm1::FileListBox10KeyUp(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Delete) {
    // FileName is empty unless the focused item is selected: only that one item can go.
    MoveToRecycleBin(FileListBox10->FileName());
    Osvezi();
  } else if (key == Qt::Key_A &&
             (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) == Qt::ControlModifier) {
    FileListBox10->SelectAllItems();
  }
}

void TForm1::AddFolderToRecent() {
  const QString directory = DirectoryListBox10->Directory();
  for (const QAction* item : {M151, M152, M153, M154, M155})
    if (Caption(item) == directory) return;
  for (int slot = 5; slot >= 2; --slot)
    WriteRegString(SettingsKey, RecentName(slot),
                   ReadRegString(SettingsKey, RecentName(slot - 1), DefaultRecentFolder()));
  WriteRegString(SettingsKey, RecentName(1), directory.toStdString());
  NaloziRecent();
}

void TForm1::NaloziRecent() {
  const std::array<QAction*, 5> items = {M151, M152, M153, M154, M155};
  QStringList shown;
  for (int slot = 1; slot <= 5; ++slot) {
    const QString folder = QString::fromStdString(ReadRegString(SettingsKey, RecentName(slot), DefaultRecentFolder()));
    SetCaption(items[slot - 1], folder);
    // The menu shows each folder once: the unfilled places all hold the home folder.
    items[slot - 1]->setVisible(!shown.contains(folder));
    shown << folder;
  }
}

void TForm1::OpenRecent(const QAction* item) { DirectoryListBox10->SetDirectory(Caption(item)); }

void TForm1::Mo151Click() { OpenRecent(M151); }
void TForm1::Mo152Click() { OpenRecent(M152); }
void TForm1::Mo153Click() { OpenRecent(M153); }
void TForm1::Mo154Click() { OpenRecent(M154); }
void TForm1::Mo155Click() { OpenRecent(M155); }

void TForm1::OpenShellFolder(const char* valueName) {
  DirectoryListBox10->SetDirectory(QString::fromStdString(ReadRegString(ShellFoldersKey, valueName, "")));
}

void TForm1::MyPictures1Click() { OpenShellFolder("My Pictures"); }
void TForm1::MyDocuments1Click() { OpenShellFolder("Personal"); }
void TForm1::RecentFiles1Click() { OpenShellFolder("Recent"); }
void TForm1::Desktop1Click() { OpenShellFolder("Desktop"); }

}  // namespace velto
