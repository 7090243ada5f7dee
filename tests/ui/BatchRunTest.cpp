// A batch as the window runs it on a thread of its own: stopped by the button, Esc or closing
// the window; a second click during a batch; the three answers to a failing file; the summary,
// the list of failed files and the selection afterwards; Enter in the size box.

#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include "UiTestSupport.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"

using namespace velto;
using namespace velto::testing;

class BatchRunTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UiSandbox> sandbox_;
  std::unique_ptr<TForm1> form_;
  QString folder_;

  QString In(const QString& name) const { return folder_ + "/" + name; }
  void Open() {
    form_ = std::make_unique<TForm1>();
    QVERIFY(Start(*form_));
    form_->DirectoryListBox10->SetDirectory(folder_);
    form_->Edit5->setText("40");
  }
  // Every name in a folder, hidden ones too.
  static QStringList Names(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  QStringList Selected() const {
    QStringList names;
    for (const QListWidgetItem* item : form_->FileListBox10->selectedItems()) names << item->text();
    names.sort();
    return names;
  }
  // Runs action once, on the window's thread, the moment the first file of the batch is done.
  void AfterFirstFile(const std::function<void()>& action) {
    auto once = [action, done = false](int value) mutable {
      if (value != 1 || done) return;
      done = true;
      action();
    };
    QObject::connect(form_->ProgressBar1, &QProgressBar::valueChanged, form_.get(), once);
  }

 private slots:
  void init() {
    sandbox_ = std::make_unique<UiSandbox>();
    folder_ = sandbox_->Folder("photos");
  }
  void cleanup() {
    form_.reset();
    sandbox_.reset();
  }

  // The stop ends the batch after the file at hand: that file's output is complete, nothing else
  // is written, no temporary file is left, and the window says how far it went.
  void stop_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("button") << "button";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("closing the window") << "close";
  }
  void stop() {
    QFETCH(QString, how);
    for (char name = 'a'; name <= 'h'; ++name) WriteImage(In(QString(name) + ".jpg"), 160, 120);
    Open();
    form_->FileListBox10->selectAll();
    bool runningLooksRight = false;
    AfterFirstFile([&] {
      runningLooksRight = form_->Button14->text() == "停止" && form_->Button14->isEnabled() &&
                          !form_->MainMenu2->isEnabled() && !form_->Edit5->isEnabled() &&
                          !form_->Panel3->isEnabled();
      if (how == "button") QTest::mouseClick(form_->Button14, Qt::LeftButton);
      if (how == "Esc") QTest::keyClick(form_->Button14, Qt::Key_Escape);
      if (how == "close") QVERIFY(!form_->close());  // refused until the file at hand is done
    });
    QTest::mouseClick(form_->Button14, Qt::LeftButton);

    QVERIFY(runningLooksRight);
    QCOMPARE(Names(In("resized")), QStringList{"a.jpg"});
    QCOMPARE(ImageSize(In("resized/a.jpg")), QSize(40, 30));
    QCOMPARE(Names(folder_).size(), 8);
    QCOMPARE(form_->StatusBar1->currentMessage(), QString("写入 1 个，跳过 7 个，失败 0 个"));
    QCOMPARE(form_->isVisible(), how != "close");
    if (how == "close") return;
    QCOMPARE(form_->Button14->text(), QString("调整"));
    QVERIFY(form_->MainMenu2->isEnabled() && form_->Edit5->isEnabled() && form_->Panel3->isEnabled());
    QVERIFY(form_->ProgressBar1->isHidden());
  }

  // A click on the button during a batch never starts a second batch inside the first: every
  // output is written once.
  void secondClickDuringBatch() {
    for (char name = 'a'; name <= 'f'; ++name) WriteImage(In(QString(name) + ".jpg"), 160, 120);
    Open();
    form_->FileListBox10->selectAll();
    int written = 0;
    QObject::connect(form_->ProgressBar1, &QProgressBar::valueChanged, form_.get(), [&](int value) {
      if (value > 0) ++written;
    });
    AfterFirstFile([&] {
      QTest::mouseClick(form_->Button14, Qt::LeftButton);
      form_->Button2Click();  // a hidden page's command, started from code: it waits its turn
    });
    QTest::mouseClick(form_->Button14, Qt::LeftButton);
    QCOMPARE(written, 1);
    QVERIFY(!QFileInfo::exists(In("resizer")));
  }

  // Two of five files fail. The question names the file and its reason; the answer decides
  // whether the files after it are written.
  void failures_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("summary");
    QTest::newRow("skip") << "跳过" << 2 << QStringList{"a.jpg", "c.jpg", "e.jpg"}
                          << "写入 3 个，跳过 0 个，失败 2 个";
    QTest::newRow("skip all") << "全部跳过" << 1 << QStringList{"a.jpg", "c.jpg", "e.jpg"}
                              << "写入 3 个，跳过 0 个，失败 2 个";
    QTest::newRow("stop") << "停止" << 1 << QStringList{"a.jpg"} << "写入 1 个，跳过 3 个，失败 1 个";
  }
  void failures() {
    QFETCH(QString, answer);
    QFETCH(int, questions);
    QFETCH(QStringList, written);
    QFETCH(QString, summary);
    for (const char* name : {"a.jpg", "c.jpg", "e.jpg"}) WriteImage(In(name), 80, 60);
    for (const char* name : {"b.jpg", "d.jpg"}) WriteBytes(In(name), QByteArray("\xff\xd8\xff\xe0 damaged", 14));
    Open();
    form_->FileListBox10->selectAll();
    {
      BoxAnswerer answerer(answer);
      form_->Button14Click();
      QCOMPARE(int(answerer.seen.size()), questions);
      QCOMPARE(answerer.seen[0].title, QString("Velto Image Resizer"));
      QVERIFY2(answerer.seen[0].text.startsWith("photos/b.jpg: JPEG 错误 #"), qPrintable(answerer.seen[0].text));
      if (questions == 2) QVERIFY(answerer.seen[1].text.startsWith("photos/d.jpg: JPEG 错误 #"));
    }
    QCOMPARE(Names(In("resized")), written);
    QCOMPARE(form_->StatusBar1->currentMessage(), summary);
    QVERIFY(form_->ProgressBar1->isHidden());
    QCOMPARE(form_->ProgressBar1->value(), form_->ProgressBar1->minimum());
    QCOMPARE(Selected(), (QStringList{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}));

    // The failed files with their reasons, in a text that can be selected and copied.
    QVERIFY(form_->FailedFilesButton->isVisible());
    QString listed;
    bool readOnly = false;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      const auto* list = dialog->findChild<QPlainTextEdit*>("FailedFilesList");
      listed = list ? list->toPlainText() : QString();
      readOnly = list && list->isReadOnly();
      dialog->reject();
    });
    look.start();
    QTest::mouseClick(form_->FailedFilesButton, Qt::LeftButton);
    const QStringList lines = listed.split('\n');
    QCOMPARE(lines.size(), questions == 2 || answer == "全部跳过" ? 2 : 1);
    QVERIFY2(lines[0].startsWith(In("b.jpg") + ": JPEG 错误 #"), qPrintable(lines[0]));
    if (lines.size() == 2) QVERIFY2(lines[1].startsWith(In("d.jpg") + ": JPEG 错误 #"), qPrintable(lines[1]));
    QVERIFY(readOnly);

    // A batch without failures takes the list away.
    form_->FileListBox10->SelectNames({"a.jpg"});
    form_->Button14Click();
    QVERIFY(form_->FailedFilesButton->isHidden());
  }

  void enterInTheSizeBoxStartsTheResize() {
    WriteImage(In("a.jpg"), 80, 60);
    Open();
    form_->FileListBox10->selectAll();
    form_->Edit5->setText("20");
    QTest::keyClick(form_->Edit5, Qt::Key_Return);
    QCOMPARE(ImageSize(In("resized/a.jpg")), QSize(20, 15));
  }
};

VELTO_UI_TEST_MAIN(BatchRunTest)
#include "BatchRunTest.moc"
