// Where outputs go (选项 → 输出位置, kept for the next start), replacing originals by way of the
// Trash, and 文件 → 撤销上次调整: after a restart, for replaced originals, and with an output that
// changed since the batch wrote it.

#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>

#include "UiTestSupport.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/RadioGroup.h"

using namespace velto;
using namespace velto::testing;

class UndoTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UiSandbox> sandbox_;
  QString folder_;

  QString In(const QString& name) const { return folder_ + "/" + name; }
  std::unique_ptr<TForm1> Open() {
    auto form = std::make_unique<TForm1>();
    if (!Start(*form)) return nullptr;
    form->DirectoryListBox10->SetDirectory(folder_);
    form->Edit5->setText("40");
    return form;
  }
  static QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static QStringList Names(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  QString TrashFiles() const { return QString::fromStdString((sandbox_->Data() / "Trash/files").string()); }
  QString TrashInfo() const { return QString::fromStdString((sandbox_->Data() / "Trash/info").string()); }

 private slots:
  void init() {
    sandbox_ = std::make_unique<UiSandbox>();
    folder_ = sandbox_->Folder("photos");
  }
  void cleanup() { sandbox_.reset(); }

  void outputPlaceIsKept_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("output");
    QTest::newRow("prefix") << "OutputPrefix1" << 0 << "mini-a.jpg";
    QTest::newRow("subfolder") << "OutputSubfolder1" << 1 << "resized/a.jpg";
  }
  void outputPlaceIsKept() {
    QFETCH(QString, item);
    QFETCH(int, mode);
    QFETCH(QString, output);
    WriteImage(In("a.jpg"), 80, 60);
    {
      const auto form = Open();
      QVERIFY(form);
      QCOMPARE(form->Radio1->ItemIndex(), 1);  // the subfolder until another place is chosen
      QVERIFY(form->OutputSubfolder1->isChecked());
      form->findChild<QAction*>("OutputReplace1")->trigger();
      form->findChild<QAction*>(item)->trigger();
      form->close();
    }
    const auto form = Open();
    QVERIFY(form);
    QCOMPARE(form->Radio1->ItemIndex(), mode);
    QCOMPARE(form->OutputPrefix1->isChecked(), mode == 0);
    QCOMPARE(form->OutputSubfolder1->isChecked(), mode == 1);
    QVERIFY(!form->OutputReplace1->isChecked());
    form->FileListBox10->selectAll();
    form->Button14Click();
    QCOMPARE(ImageSize(In(output)), QSize(40, 30));
  }

  // Replacing asks first, sends each original to the Trash with its record and puts the output
  // in its place; undo, in the next run, brings the originals back and empties the Trash of them.
  void replaceThroughTheTrashAndUndoAfterARestart() {
    WriteImage(In("a.jpg"), 80, 60);
    WriteImage(In("b.bmp"), 60, 80);
    const QByteArray a = Bytes(In("a.jpg")), b = Bytes(In("b.bmp"));
    {
      const auto form = Open();
      QVERIFY(form);
      QVERIFY(!form->Undo1->isEnabled());  // nothing to undo yet
      form->OutputReplace1->trigger();
      form->FileListBox10->selectAll();
      BoxAnswerer answerer("确定");
      form->Button14Click();
      QCOMPARE(answerer.seen.size(), size_t(1));  // the overwrite question
      QCOMPARE(ImageSize(In("a.jpg")), QSize(40, 30));
      QCOMPARE(ImageSize(In("b.bmp")), QSize(30, 40));
      QCOMPARE(Names(folder_), (QStringList{"a.jpg", "b.bmp"}));  // nothing hidden left behind
      QCOMPARE(Bytes(TrashFiles() + "/a.jpg"), a);
      QCOMPARE(Bytes(TrashFiles() + "/b.bmp"), b);
      QVERIFY(Bytes(TrashInfo() + "/a.jpg.trashinfo").contains("Path=" + In("a.jpg").toUtf8()));
      QVERIFY(form->Undo1->isEnabled());
      QCOMPARE(form->Undo1->shortcut(), QKeySequence(QKeySequence::Undo));
      form->close();
    }
    const auto form = Open();
    QVERIFY(form);
    QVERIFY(form->Undo1->isEnabled());
    form->Undo1->trigger();
    QCOMPARE(Bytes(In("a.jpg")), a);
    QCOMPARE(Bytes(In("b.bmp")), b);
    QVERIFY(Names(TrashFiles()).isEmpty());
    QVERIFY(Names(TrashInfo()).isEmpty());
    QCOMPARE(form->StatusBar1->currentMessage(), QString("已撤销上次调整：删除 2 个，恢复 2 个"));
    QVERIFY(!form->Undo1->isEnabled());
  }

  // An output changed after the batch is never removed: undo says which and takes the rest.
  void changedOutputIsLeft() {
    for (const char* name : {"a.jpg", "b.jpg"}) WriteImage(In(name), 80, 60);
    const auto form = Open();
    QVERIFY(form);
    form->FileListBox10->selectAll();
    form->Button14Click();
    const QString changed = In("resized/a.jpg");
    QFile file(changed);
    QVERIFY(file.open(QIODevice::Append));
    file.write("edited");
    file.close();

    BoxAnswerer answerer("确定");
    form->Undo1->trigger();
    QCOMPARE(Names(In("resized")), QStringList{"a.jpg"});
    QVERIFY(Bytes(changed).endsWith("edited"));
    QCOMPARE(answerer.seen.size(), size_t(1));
    QVERIFY2(answerer.seen[0].text.contains(changed), qPrintable(answerer.seen[0].text));
    QCOMPARE(form->StatusBar1->currentMessage(), QString("已撤销上次调整：删除 1 个，恢复 0 个"));
    QVERIFY(!form->Undo1->isEnabled());
  }

  // A batch that writes nothing leaves the last batch to undo.
  void batchWritingNothingKeepsTheLastUndo() {
    WriteImage(In("a.jpg"), 80, 60);
    const auto form = Open();
    QVERIFY(form);
    form->FileListBox10->selectAll();
    form->Button14Click();
    form->Radio1->SetItemIndex(2);
    {
      BoxAnswerer answerer("取消");
      form->Button14Click();
    }
    form->Radio1->SetItemIndex(1);
    form->FileListBox10->clearSelection();
    form->Button14Click();
    QVERIFY(form->Undo1->isEnabled());
    form->Undo1->trigger();
    QVERIFY(Names(In("resized")).isEmpty());
    QCOMPARE(ImageSize(In("a.jpg")), QSize(80, 60));
  }
};

VELTO_UI_TEST_MAIN(UndoTest)
#include "UndoTest.moc"
