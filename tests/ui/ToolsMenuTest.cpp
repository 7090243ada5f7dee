// The tools menu: the hidden pages' commands on the selected files, with their settings (the
// turn chosen in the menu, the quality asked for), through the same handlers as the pages.

#include <QAction>
#include <QDirIterator>
#include <QInputDialog>
#include <QMenu>
#include <QSlider>

#include "UiTestSupport.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"

using namespace velto;
using namespace velto::testing;

namespace {

// Every file below folder, by its path relative to it.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  // The iterator descends into subfolders, so an output written below the folder, such as
  // resizer/a.jpg, counts as a new file.
  QDirIterator walk(folder, QDir::Files, QDirIterator::Subdirectories);
  while (walk.hasNext()) files << QDir(folder).relativeFilePath(walk.next());
  // Sorting makes the lists comparable regardless of the order the directory is walked in.
  files.sort();
  return files;
}

}  // namespace

class ToolsMenuTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UiSandbox> sandbox_;

 private slots:
  // Qt Test calls init before each test and each data row, and cleanup after, so every row gets a
  // fresh sandbox and fresh settings.
  void init() { sandbox_ = std::make_unique<UiSandbox>(); }
  void cleanup() { sandbox_.reset(); }

  void itemsRunTheirCommands_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("output");  // the one new file, below the folder
    QTest::addColumn<QSize>("size");
    QTest::newRow("GIF -> JPG") << "ToolGifToJpg1"
                                << "b.gif"
                                << "b.gif.jpg" << QSize(40, 30);
    QTest::newRow("JPG -> GIF") << "ToolJpgToGif1"
                                << "a.jpg"
                                << "a.jpg.gif" << QSize(40, 30);
    QTest::newRow("BMP -> JPG") << "ToolBmpToJpg1"
                                << "c.bmp"
                                << "c.bmp.jpg" << QSize(40, 30);
    QTest::newRow("BMP -> GIF") << "ToolBmpToGif1"
                                << "c.bmp"
                                << "c.bmp.gif" << QSize(40, 30);
    // The source is 40 by 30, so a quarter turn either way gives 30 by 40, while a half turn keeps
    // 40 by 30.
    QTest::newRow("turn right") << "ToolRotateRight1"
                                << "a.jpg"
                                << "resizer/a.jpg" << QSize(30, 40);
    QTest::newRow("turn left") << "ToolRotateLeft1"
                               << "a.jpg"
                               << "resizer/a.jpg" << QSize(30, 40);
    QTest::newRow("half a turn") << "ToolRotate1801"
                                 << "a.jpg"
                                 << "resizer/a.jpg" << QSize(40, 30);
    QTest::newRow("grayscale") << "ToolGrayscale1"
                               << "a.jpg"
                               << "bw-a.jpg" << QSize(40, 30);
  }
  void itemsRunTheirCommands() {
    QFETCH(QString, item);
    QFETCH(QString, selected);
    QFETCH(QString, output);
    QFETCH(QSize, size);
    const QString folder = sandbox_->Folder("photos");
    // All three sources share one size, so the expected size in each row shows only whether the
    // command turned the picture.
    for (const char* name : {"a.jpg", "b.gif", "c.bmp"}) WriteImage(folder + "/" + name, 40, 30);
    TForm1 form;
    QVERIFY(Start(form));
    form.DirectoryListBox10->SetDirectory(folder);
    form.FileListBox10->SelectNames({selected});
    const QStringList before = FilesBelow(folder);
    // trigger() emits the action's signal directly, so the command has finished before the folder
    // is listed again.
    form.findChild<QAction*>(item)->trigger();
    QStringList added = FilesBelow(folder);
    // removeOne drops one entry for each file that was already there, leaving only what the
    // command added.
    for (const QString& file : before) added.removeOne(file);
    QCOMPARE(added, QStringList{output});
    // ImageSize gives an invalid size for an output it cannot load, so that case fails this
    // comparison.
    QCOMPARE(ImageSize(folder + "/" + output), size);
  }

  // The quality is asked for, starting from the page's; the answer becomes the page's and is
  // what the file is written at. Cancel writes nothing.
  void jpegQualityAsksForTheQuality() {
    const QString folder = sandbox_->Folder("photos");
    WriteImage(folder + "/a.jpg", 40, 30);
    TForm1 form;
    QVERIFY(Start(form));
    form.DirectoryListBox10->SetDirectory(folder);
    form.FileListBox10->SelectNames({"a.jpg"});
    // -1 stays if no input dialog ever appears, and then the comparison with 85 fails.
    int offered = -1;
    bool accept = false;
    QTimer answer;
    answer.setInterval(10);
    // trigger() blocks in the dialog's modal loop while this timer ticks every 10 ms; it records
    // the starting value, sets 40, then accepts or rejects by the current accept flag.
    connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      offered = dialog->intValue();
      dialog->setIntValue(40);
      accept ? dialog->accept() : dialog->reject();
    });
    answer.start();
    form.ToolJpegQuality1->trigger();
    QCOMPARE(offered, 85);
    // After the rejected dialog only the original is present.
    QCOMPARE(FilesBelow(folder), QStringList{"a.jpg"});
    // The lambda captures by reference, so this change makes its next tick accept the second
    // dialog.
    accept = true;
    form.ToolJpegQuality1->trigger();
    QCOMPARE(form.TrackBar7->value(), 40);
    QCOMPARE(FilesBelow(folder), (QStringList{"a.jpg", "resizer/a.jpg"}));
    QVERIFY(QFileInfo(folder + "/resizer/a.jpg").size() > 0);
  }
};

// The macro supplies main: the offscreen platform unless another is set, its own runtime folder,
// and JPEG loading registered.
VELTO_UI_TEST_MAIN(ToolsMenuTest)
#include "ToolsMenuTest.moc"
