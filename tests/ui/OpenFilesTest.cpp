// Opening named files: the command line's FILE and FOLDER arguments, applied at the first
// activation, and files or a folder dropped on the main window, which do the same. Names that do
// not exist are reported in the status bar and on stderr.

#include <unistd.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>
#include <cstdio>

#include "UiTestSupport.h"
#include "app/ui/CommandLine.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/MenuCaptions.h"
#include "app/ui/preview.h"

using namespace velto;
using namespace velto::testing;

namespace {

// What the program writes to stderr while it lives.
class StderrCapture {
 public:
  StderrCapture() : file_(std::tmpfile()), saved_(::dup(STDERR_FILENO)) { ::dup2(::fileno(file_), STDERR_FILENO); }
  ~StderrCapture() {
    Restore();
    std::fclose(file_);
  }
  QString Text() {
    Restore();
    QByteArray text;
    std::rewind(file_);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, static_cast<qsizetype>(n));
    return QString::fromUtf8(text);
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    saved_ = -1;
  }
  FILE* file_;
  int saved_;
};

QStringList SelectedNames(const TFileListBox& list) {
  QStringList names;
  for (int row = 0; row < list.count(); ++row)
    if (list.item(row)->isSelected()) names << list.item(row)->text();
  return names;
}

QMimeData* Dragged(const QList<QUrl>& urls, const QString& text = QString()) {
  auto* data = new QMimeData;
  if (!urls.isEmpty()) data->setUrls(urls);
  if (!text.isEmpty()) data->setText(text);
  return data;
}

}  // namespace

class OpenFilesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UiSandbox> sandbox_;
  QString root_;

  // Names relative to the sandbox, as absolute paths.
  QStringList Paths(const QStringList& names) const {
    QStringList paths;
    for (const QString& name : names) paths << root_ + "/" + name;
    return paths;
  }

 private slots:
  void init() {
    sandbox_ = std::make_unique<UiSandbox>();
    root_ = QString::fromStdString(sandbox_->Root().string());
    const QString photos = sandbox_->Folder("photos");
    for (const char* name : {"a.jpg", "b.gif", "c.bmp", "notes.txt"}) WriteBytes(photos + "/" + name, name);
    WriteBytes(sandbox_->Folder("other") + "/x.jpg", "x");
    QVERIFY(QFile::link(photos + "/gone.jpg", photos + "/dangling.jpg"));
  }
  void cleanup() { sandbox_.reset(); }

  void commandLineNamesBecomeAbsolute() {
    QVERIFY(QDir::setCurrent(root_));
    QCOMPARE(NamedPaths({"velto-image-resizer", "photos/a.jpg", "other/../photos/", "/elsewhere/x.gif", "--", "-d.jpg"}),
             (QStringList{root_ + "/photos/a.jpg", root_ + "/photos", "/elsewhere/x.gif", root_ + "/-d.jpg"}));
    QCOMPARE(NamedPaths({"velto-image-resizer"}), QStringList());
  }

  // The names are given as the command line gives them; the window opens them at its first
  // activation, after the most recent folder (the home folder here).
  void arguments_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("folder");  // "" for the home folder
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QStringList>("missing");

    QTest::newRow("files of one folder, in any order")
        << QStringList{"photos/c.bmp", "photos/a.jpg"} << "photos" << QStringList{"a.jpg", "c.bmp"} << "a.jpg"
        << QStringList{};
    QTest::newRow("a folder") << QStringList{"photos"} << "photos" << QStringList{} << "" << QStringList{};
    QTest::newRow("a folder, then a file of it")
        << QStringList{"photos/", "photos/b.gif"} << "photos" << QStringList{"b.gif"} << "b.gif" << QStringList{};
    QTest::newRow("the first name's folder wins")
        << QStringList{"photos/b.gif", "other/x.jpg", "other"} << "photos" << QStringList{"b.gif"} << "b.gif"
        << QStringList{};
    QTest::newRow("a file the list does not show")
        << QStringList{"photos/notes.txt"} << "photos" << QStringList{} << "" << QStringList{};
    QTest::newRow("a missing name is reported, the next one opens")
        << QStringList{"photos/none.jpg", "other/x.jpg"} << "other" << QStringList{"x.jpg"} << "x.jpg"
        << QStringList{"photos/none.jpg"};
    QTest::newRow("a dangling link is missing")
        << QStringList{"photos/dangling.jpg", "photos/a.jpg"} << "photos" << QStringList{"a.jpg"} << "a.jpg"
        << QStringList{"photos/dangling.jpg"};
    QTest::newRow("nothing usable: the recent folder stays")
        << QStringList{"nowhere", "nowhere/a.jpg"} << "" << QStringList{} << "" << QStringList{"nowhere", "nowhere/a.jpg"};
  }
  void arguments() {
    QFETCH(QStringList, names);
    QFETCH(QString, folder);
    QFETCH(QStringList, selected);
    QFETCH(QString, focused);
    QFETCH(QStringList, missing);

    StderrCapture stderrText;
    TForm1 form;
    form.OpenAtStart = Paths(names);
    QVERIFY(Start(form));

    const QString shown = folder.isEmpty() ? sandbox_->HomeText() : root_ + "/" + folder;
    QCOMPARE(form.DirectoryListBox10->Directory(), shown);
    QCOMPARE(QDir::currentPath(), shown);
    QCOMPARE(SelectedNames(*form.FileListBox10), selected);
    if (!focused.isEmpty()) QCOMPARE(form.FileListBox10->FileName(), shown + "/" + focused);

    const QString report = form.StatusBar1->currentMessage();
    const QString printed = stderrText.Text();
    QCOMPARE(report.isEmpty(), missing.isEmpty());
    QCOMPARE(printed.count('\n'), missing.size());
    for (const QString& path : Paths(missing)) {
      QVERIFY2(report.contains("找不到 " + path), qPrintable(report));
      QVERIFY2(printed.contains("velto-image-resizer: 找不到 " + path + "\n"), qPrintable(printed));
    }
  }

  // Opening a folder by name is browsing: it is not recorded among the recent folders.
  // The preview shows the focused file of the names from the start, as after a click.
  void focusedFileIsPreviewed() {
    WriteImage(root_ + "/photos/real.jpg", 64, 48);
    TForm1 form;
    form.OpenAtStart = Paths({"photos/real.jpg", "photos/a.jpg"});
    QVERIFY(Start(form));
    QCOMPARE(form.FileListBox10->FileName(), root_ + "/photos/a.jpg");  // first in list order
    QTRY_VERIFY(form.PreviewForm->Unreadable());                        // a.jpg holds two bytes, no picture
    form.OpenNamedFiles(Paths({"photos/real.jpg"}));
    QTRY_COMPARE(form.PreviewForm->PictureSize(), QSize(64, 48));
  }

  void openingRecordsNoRecentFolder() {
    TForm1 form;
    form.OpenAtStart = Paths({"photos/a.jpg"});
    QVERIFY(Start(form));
    QCOMPARE(Caption(form.M151), sandbox_->HomeText());
  }

  // A drop does what the same names on the command line do, also in the folder already shown,
  // and also for a file that appeared there after the list was read.
  void dropOpensLikeTheArguments() {
    TForm1 form;
    QVERIFY(Start(form));
    form.DirectoryListBox10->SetDirectory(root_ + "/photos");
    WriteBytes(root_ + "/photos/new.jpg", "new");

    StderrCapture stderrText;
    const std::unique_ptr<QMimeData> data(Dragged(
        {QUrl::fromLocalFile(root_ + "/photos/new.jpg"), QUrl::fromLocalFile(root_ + "/photos/c.bmp"),
         QUrl::fromLocalFile(root_ + "/gone.gif")}));
    QDragEnterEvent enter(QPoint(100, 200), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);  // as Shift asks of a file manager
    enter.setAccepted(false);
    QApplication::sendEvent(&form, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);

    QDropEvent drop(QPointF(100, 200), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    drop.setAccepted(false);
    QApplication::sendEvent(&form, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);  // the files stay where they are

    QCOMPARE(SelectedNames(*form.FileListBox10), (QStringList{"c.bmp", "new.jpg"}));
    QVERIFY(form.StatusBar1->currentMessage().contains("找不到 " + root_ + "/gone.gif"));
    QVERIFY(stderrText.Text().contains("找不到 " + root_ + "/gone.gif"));
  }

  void dropsThatAreNotLocalFilesAreRefused_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("actions");
    const QList<QUrl> local{QUrl::fromLocalFile("/tmp")};
    QTest::newRow("text") << QList<QUrl>{} << "/tmp" << int(Qt::CopyAction);
    QTest::newRow("a web address") << QList<QUrl>{QUrl("https://www.example.org/a.jpg")} << "" << int(Qt::CopyAction);
    QTest::newRow("a move only") << local << "" << int(Qt::MoveAction);
  }
  void dropsThatAreNotLocalFilesAreRefused() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(int, actions);
    TForm1 form;
    QVERIFY(Start(form));
    const QString before = form.DirectoryListBox10->Directory();
    const std::unique_ptr<QMimeData> data(Dragged(urls, text));
    QDragEnterEvent enter(QPoint(100, 200), Qt::DropActions(actions), data.get(), Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(&form, &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent drop(QPointF(100, 200), Qt::DropActions(actions), data.get(), Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QApplication::sendEvent(&form, &drop);
    QVERIFY(!drop.isAccepted());
    QCOMPARE(form.DirectoryListBox10->Directory(), before);
  }

  // A drop anywhere on the window reaches the window: no visible part of it takes drops itself
  // (a drop goes to the innermost widget under the pointer that accepts drops).
  void everyPartLeavesDropsToTheWindow() {
    TForm1 form;
    QVERIFY(Start(form));
    QVERIFY(form.acceptDrops());
    for (QWidget* part : form.findChildren<QWidget*>())
      if (part->isVisible()) QVERIFY2(!part->acceptDrops(), qPrintable(part->objectName() + " " + part->metaObject()->className()));
  }
};

VELTO_UI_TEST_MAIN(OpenFilesTest)
#include "OpenFilesTest.moc"
