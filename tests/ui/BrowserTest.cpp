// The folder browser: what the file list shows, the recent folders that commands record and the
// menu opens, the file list's keys, and the well-known folders.

#include <QAction>
#include <QFile>
#include <QLineEdit>

#include "UiTestSupport.h"
#include "app/reg.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/DriveComboBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/MenuCaptions.h"
#include "app/ui/RadioGroup.h"

using namespace velto;
using namespace velto::testing;

class BrowserTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UiSandbox> sandbox_;

  static QStringList Items(const TFileListBox& list) {
    QStringList names;
    for (int i = 0; i < list.count(); ++i) names << list.item(i)->text();
    return names;
  }
  static QList<int> SelectedRows(const TFileListBox& list) {
    QList<int> rows;
    for (int i = 0; i < list.count(); ++i)
      if (list.item(i)->isSelected()) rows << i;
    return rows;
  }
  static QStringList RecentCaptions(const TForm1& form) {
    QStringList captions;
    for (const QAction* item : {form.M151, form.M152, form.M153, form.M154, form.M155}) captions << Caption(item);
    return captions;
  }
  // What the recent-folders menu shows.
  static QStringList ShownRecent(const TForm1& form) {
    QStringList captions;
    for (const QAction* item : {form.M151, form.M152, form.M153, form.M154, form.M155})
      if (item->isVisible()) captions << Caption(item);
    return captions;
  }
  // A folder with files a.jpg .. d.jpg, shown in the browser.
  QString FourFiles(TForm1& form) {
    const QString folder = sandbox_->Folder("four");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) WriteBytes(folder + "/" + name, name);
    form.DirectoryListBox10->SetDirectory(folder);
    return folder;
  }
  // Selects the rows by the program's means, with the focus on focusRow.
  static void Select(TFileListBox& list, QList<int> rows, int focusRow) {
    list.clearSelection();
    list.setCurrentRow(focusRow, QItemSelectionModel::NoUpdate);
    for (int row : rows) list.item(row)->setSelected(true);
  }

 private slots:
  void init() { sandbox_ = std::make_unique<UiSandbox>(); }
  void cleanup() { sandbox_.reset(); }

  void fileListShowsImagesOnly() {
    const QString folder = sandbox_->Folder("mixed");
    for (const char* name :
         {"c.bmp", "a.JPG", "Z.Gif", "b.gif", "y.jpg", "d.png", "h.WebP", ".e.jpg", "f.jpeg", "i.tiff", "j.tga", "notes.txt"})
      WriteBytes(folder + "/" + name, "x");
    QVERIFY(QDir(folder).mkdir("g.jpg"));
    QVERIFY(QFile::link(folder + "/missing.jpg", folder + "/broken.jpg"));

    TForm1 form;
    QVERIFY(Start(form));
    form.DirectoryListBox10->SetDirectory(folder);
    QCOMPARE(Items(*form.FileListBox10), (QStringList{"a.JPG", "b.gif", "c.bmp", "d.png", "h.WebP", "i.tiff", "y.jpg", "Z.Gif"}));
    QCOMPARE(QDir::currentPath(), folder);
    QCOMPARE(form.DirectoryListBox10->Directory(), folder);
    // The folder list: the path from the root, then the subfolder.
    QVERIFY(form.DirectoryListBox10->item(0)->text().trimmed() == "/");
    QCOMPARE(form.DirectoryListBox10->item(form.DirectoryListBox10->count() - 1)->text().trimmed(), QString("g.jpg"));

    // Opening a line of the folder list by Enter moves there, and the file list follows.
    form.DirectoryListBox10->setCurrentRow(form.DirectoryListBox10->count() - 1);
    QTest::keyClick(form.DirectoryListBox10, Qt::Key_Return);
    QCOMPARE(form.DirectoryListBox10->Directory(), folder + "/g.jpg");
    QCOMPARE(form.FileListBox10->count(), 0);
  }

  // Commands in one folder, then another, then the first again: the third records nothing.
  void recentFolderSequence() {
    const QString photos = sandbox_->Folder("Photos");
    const QString scans = sandbox_->Folder("Scans");
    const QString home = sandbox_->HomeText();
    TForm1 form;
    QVERIFY(Start(form));
    QCOMPARE(ShownRecent(form), QStringList{home});  // a fresh start: the home folder, once
    for (const QString& folder : {photos, scans, photos}) {
      form.DirectoryListBox10->SetDirectory(folder);
      form.Button14Click();  // nothing selected: still records the folder
    }
    QCOMPARE(RecentCaptions(form), (QStringList{scans, photos, home, home, home}));
    QCOMPARE(ShownRecent(form), (QStringList{scans, photos, home}));
    QCOMPARE(ReadRegString(SettingsKey, "Recent1", ""), scans.toStdString());
    QCOMPARE(ReadRegString(SettingsKey, "Recent2", ""), photos.toStdString());
    QCOMPARE(ReadRegString(SettingsKey, "Recent5", ""), home.toStdString());

    // The menu opens the recorded folders.
    form.M152->trigger();
    QCOMPARE(form.DirectoryListBox10->Directory(), photos);
    form.Mo151Click();
    QCOMPARE(form.DirectoryListBox10->Directory(), scans);

    // A folder whose name differs only in case is another entry.
    const QString lowerPhotos = sandbox_->Folder("photos");
    form.DirectoryListBox10->SetDirectory(lowerPhotos);
    form.AddFolderToRecent();
    QCOMPARE(RecentCaptions(form), (QStringList{lowerPhotos, scans, photos, home, home}));

    // The next start reads them back.
    TForm1 next;
    QVERIFY(Start(next));
    QCOMPARE(RecentCaptions(next), RecentCaptions(form));
    QCOMPARE(next.DirectoryListBox10->Directory(), lowerPhotos);
  }

  void fileSystemKinds_data() {
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<bool>("real");
    for (const char* type : {"ext4", "xfs", "btrfs", "vfat", "overlay", "nfs4"})
      QTest::newRow(type) << QByteArray(type) << true;
    for (const char* type : {"proc", "sysfs", "tmpfs", "devtmpfs", "cgroup2", ""})
      QTest::newRow(type) << QByteArray(type) << false;
  }
  void fileSystemKinds() {
    QFETCH(QByteArray, type);
    QFETCH(bool, real);
    QCOMPARE(IsRealFileSystem(type), real);
  }

  // The drive box shows the file system that holds the shown folder.
  void driveBoxFollowsTheFolder() {
    TForm1 form;
    QVERIFY(Start(form));
    const QString folder = form.DirectoryListBox10->Directory();
    const QString mountPoint = form.DriveComboBox10->currentText();
    QVERIFY2(mountPoint == "/" || folder == mountPoint || folder.startsWith(mountPoint + "/"), qPrintable(mountPoint));
    for (int i = 0; i < form.DriveComboBox10->count(); ++i) {
      const QString other = form.DriveComboBox10->itemText(i);
      if (other.size() > mountPoint.size()) QVERIFY(!folder.startsWith(other + "/") && folder != other);
    }
    form.DriveComboBox10->OnChange("/");
    QCOMPARE(form.DirectoryListBox10->Directory(), QString("/"));
    QCOMPARE(form.DriveComboBox10->currentText(), QString("/"));
  }

  void missingFoldersLeaveTheBrowser() {
    WriteRegString(SettingsKey, "Recent1", (sandbox_->Root() / "gone").string());
    TForm1 form;
    const QString before = form.DirectoryListBox10->Directory();
    QVERIFY(Start(form));
    QCOMPARE(form.DirectoryListBox10->Directory(), before);
    form.Mo151Click();
    QCOMPARE(form.DirectoryListBox10->Directory(), before);
    QCOMPARE(QDir::currentPath(), before);
  }

  // Three items selected, the focused one among them: only that one goes to the Trash, and after
  // the refresh only the item now at the old focus index is selected.
  void deleteMovesTheFocusedItemToTheTrash() {
    TForm1 form;
    QVERIFY(Start(form));
    const QString folder = FourFiles(form);
    Select(*form.FileListBox10, {0, 1, 2}, 1);
    QTest::keyClick(form.FileListBox10, Qt::Key_Delete);

    QVERIFY(!QFile::exists(folder + "/b.jpg"));
    QVERIFY(QFile::exists(QString::fromStdString((sandbox_->Data() / "Trash/files/b.jpg").string())));
    for (const char* kept : {"a.jpg", "c.jpg", "d.jpg"}) QVERIFY(QFile::exists(folder + "/" + kept));
    QCOMPARE(Items(*form.FileListBox10), (QStringList{"a.jpg", "c.jpg", "d.jpg"}));
    QCOMPARE(SelectedRows(*form.FileListBox10), QList<int>{1});
    QCOMPARE(form.FileListBox10->currentRow(), 1);
  }

  // A fresh account has no ~/.local/share: the home Trash is made there, and nothing lands in the
  // browsed folder.
  void deleteOnAFreshAccount() {
    sandbox_->Set("XDG_DATA_HOME", nullptr);
    TForm1 form;
    QVERIFY(Start(form));
    const QString folder = FourFiles(form);
    Select(*form.FileListBox10, {1}, 1);
    QTest::keyClick(form.FileListBox10, Qt::Key_Delete);

    QVERIFY(std::filesystem::exists(sandbox_->Home() / ".local/share/Trash/files/b.jpg"));
    QVERIFY(std::filesystem::exists(sandbox_->Home() / ".local/share/Trash/info/b.jpg.trashinfo"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"a.jpg", "c.jpg", "d.jpg"}));
  }

  // No Trash can be made: the window says so and the file stays where it was.
  void deleteThatCannotTrashSaysSo() {
    WriteBytes(QString::fromStdString((sandbox_->Root() / "taken").string()), "a file, not a folder");
    sandbox_->Set("XDG_DATA_HOME", (sandbox_->Root() / "taken/data").string());
    TForm1 form;
    QVERIFY(Start(form));
    const QString folder = FourFiles(form);
    Select(*form.FileListBox10, {1}, 1);
    BoxAnswerer answerer("确定");
    QTest::keyClick(form.FileListBox10, Qt::Key_Delete);

    QCOMPARE(answerer.seen.size(), size_t(1));
    QCOMPARE(answerer.seen[0].text, "无法将 " + folder + "/b.jpg 移到回收站");
    QVERIFY(QFile::exists(folder + "/b.jpg"));
    QCOMPARE(Items(*form.FileListBox10), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
  }

  void deleteWithTheFocusedItemUnselected() {
    TForm1 form;
    QVERIFY(Start(form));
    const QString folder = FourFiles(form);
    Select(*form.FileListBox10, {0, 2}, 1);
    WriteBytes(folder + "/e.jpg", "new");  // the refresh shows it
    QTest::keyClick(form.FileListBox10, Qt::Key_Delete);

    QCOMPARE(Items(*form.FileListBox10), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}));
    QVERIFY(!std::filesystem::exists(sandbox_->Data() / "Trash"));
    QCOMPARE(SelectedRows(*form.FileListBox10), QList<int>{1});
  }

  void ctrlASelectsAll_data() {
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("all");
    QTest::newRow("Ctrl+A") << int(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Shift+A") << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("Ctrl+Alt+A") << int(Qt::ControlModifier | Qt::AltModifier) << false;
  }
  void ctrlASelectsAll() {
    QFETCH(int, modifiers);
    QFETCH(bool, all);
    TForm1 form;
    QVERIFY(Start(form));
    FourFiles(form);
    Select(*form.FileListBox10, {2}, 2);
    QTest::keyClick(form.FileListBox10, Qt::Key_A, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(SelectedRows(*form.FileListBox10), all ? (QList<int>{0, 1, 2, 3}) : QList<int>{2});
  }

  // Ctrl+A selects all whichever key goes up first.
  void ctrlAInEitherReleaseOrder_data() {
    QTest::addColumn<bool>("ctrlFirst");
    QTest::newRow("A released first") << false;
    QTest::newRow("Ctrl released first") << true;
  }
  void ctrlAInEitherReleaseOrder() {
    QFETCH(bool, ctrlFirst);
    TForm1 form;
    QVERIFY(Start(form));
    FourFiles(form);
    Select(*form.FileListBox10, {2}, 2);
    QWidget* list = form.FileListBox10;
    QTest::keyPress(list, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyPress(list, Qt::Key_A, Qt::ControlModifier);
    if (ctrlFirst) {
      QTest::keyRelease(list, Qt::Key_Control);
      QTest::keyRelease(list, Qt::Key_A);
    } else {
      QTest::keyRelease(list, Qt::Key_A, Qt::ControlModifier);
      QTest::keyRelease(list, Qt::Key_Control);
    }
    QCOMPARE(SelectedRows(*form.FileListBox10), (QList<int>{0, 1, 2, 3}));
  }

  void popupRefreshes() {
    TForm1 form;
    QVERIFY(Start(form));
    const QString folder = FourFiles(form);
    QFile::remove(folder + "/a.jpg");
    form.P1->trigger();
    QCOMPARE(Items(*form.FileListBox10), (QStringList{"b.jpg", "c.jpg", "d.jpg"}));
  }

  // The pictures folder comes from the XDG user directories; a folder they do not name, and the
  // recent documents, which have no folder here, leave the browser where it is.
  void specialFolders() {
    const QString pictures = sandbox_->Folder("home/Bilder");
    SettingsSandbox::WriteFile(sandbox_->Config() / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    TForm1 form;
    QVERIFY(Start(form));
    const QString home = sandbox_->HomeText();
    form.MyDocuments1->trigger();
    QCOMPARE(form.DirectoryListBox10->Directory(), home);
    form.RecentFiles1Click();
    QCOMPARE(form.DirectoryListBox10->Directory(), home);
    form.MyPictures1->trigger();
    QCOMPARE(form.DirectoryListBox10->Directory(), pictures);
    form.Desktop1Click();
    QCOMPARE(form.DirectoryListBox10->Directory(), pictures);
  }
};

VELTO_UI_TEST_MAIN(BrowserTest)
#include "BrowserTest.moc"
