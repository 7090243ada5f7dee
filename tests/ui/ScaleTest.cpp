// A batch over a big folder: the window goes on processing its events after every file, so it
// stays responsive however many files the batch has.

#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <set>

#include "UiTestSupport.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"

using namespace velto;
using namespace velto::testing;

class ScaleTest : public QObject {
  Q_OBJECT

 private slots:
  // A timer started before the batch notes the progress bar each time it fires while the bar
  // shows. Every position from the first file to the last must be seen: events that waited for
  // the end of the batch, or ran only every few files, leave positions out.
  void eventsRunAfterEveryFile() {
    constexpr int kFiles = 300;
    UiSandbox sandbox;
    const QString folder = sandbox.Folder("many");
    for (int i = 0; i < kFiles; ++i) WriteImage(folder + QString::asprintf("/%03d.%s", i, i % 3 ? "jpg" : "bmp"), 9, 7);
    TForm1 form;
    QVERIFY(Start(form));
    form.DirectoryListBox10->SetDirectory(folder);
    QCOMPARE(form.FileListBox10->count(), kFiles);
    form.FileListBox10->SelectAllItems();
    form.Edit5->setText("4");

    std::set<int> positionsSeen;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      if (form.ProgressBar1->isVisible()) positionsSeen.insert(form.ProgressBar1->value());
    });
    ticker.start();
    form.Button14Click();
    ticker.stop();

    QVERIFY(form.ProgressBar1->isHidden());
    QCOMPARE(QDir(folder + "/resized").entryList(QDir::Files).size(), kFiles);
    for (int done = 1; done <= kFiles; ++done)
      QVERIFY2(positionsSeen.count(done) == 1, qPrintable(QString("no events ran after file %1").arg(done)));
  }
};

VELTO_UI_TEST_MAIN(ScaleTest)
#include "ScaleTest.moc"
