// The batch commands as the window runs them: the visible resize end to end on a real folder,
// the overwrite question, an empty selection, the hidden pages' commands reading their controls,
// and a folder change in the middle of a batch. Stopping, failures and undo: BatchRunTest.

#include <QCheckBox>
#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStatusBar>

#include "UiTestSupport.h"
#include "app/messages.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/MenuCaptions.h"
#include "app/ui/RadioGroup.h"

using namespace velto;
using namespace velto::testing;

// Drives TForm1 through its buttons and edit boxes against images written into a sandbox folder,
// then checks the files on disk and what the window shows.
class BatchWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UiSandbox> sandbox_;
  // Made by Open, so each test builds its window only after it has written the images the file
  // list has to show.
  std::unique_ptr<TForm1> form_;
  // Set by init to the sandbox's "photos" folder; every source image and expected output path is
  // built under it by In.
  QString folder_;

  // The directory is set after Start, so the file list reads the folder's current contents,
  // including images the test wrote just before.
  void Open() {
    form_ = std::make_unique<TForm1>();
    QVERIFY(Start(*form_));
    form_->DirectoryListBox10->SetDirectory(folder_);
  }
  // Clears the selection first, so only the given names end up selected. Each name must match
  // exactly one list item; on failure the missing name is printed. An empty list leaves nothing
  // selected.
  void SelectOnly(const QStringList& names) {
    TFileListBox& list = *form_->FileListBox10;
    list.clearSelection();
    for (const QString& name : names) {
      const QList<QListWidgetItem*> found = list.findItems(name, Qt::MatchExactly);
      QVERIFY2(found.size() == 1, qPrintable(name));
      found[0]->setSelected(true);
    }
  }
  // For example, In("resized/big.jpg") gives the output path inside the subfolder beneath folder_.
  QString In(const QString& name) const { return folder_ + "/" + name; }

  // Every entry below a folder with its bytes and modification time.
  using FolderState = QMap<QString, QPair<QByteArray, QDateTime>>;
  // Walks the folder recursively, hidden and system entries included. Folders and files that
  // cannot be opened get empty bytes but still record their time, so two snapshots differ if
  // anything is added, removed, rewritten or touched.
  static FolderState StateOf(const QString& folder) {
    FolderState state;
    QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
      const QFileInfo entry = entries.nextFileInfo();
      QFile file(entry.filePath());
      state[entry.filePath()] = {entry.isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(),
                                 entry.lastModified()};
    }
    return state;
  }

 private slots:
  // A new sandbox for each test, so settings and files from one test never reach the next.
  void init() {
    sandbox_ = std::make_unique<UiSandbox>();
    folder_ = sandbox_->Folder("photos");
  }
  // The window is destroyed before the sandbox, while the folders and settings it was started with
  // still exist.
  void cleanup() {
    form_.reset();
    sandbox_.reset();
  }

  // The grade goes into TrackBar4; the test checks that the three other sliders take the same
  // value.
  void mainResize_data() {
    QTest::addColumn<int>("grade");
    QTest::newRow("fast") << 0;
    QTest::newRow("quality") << 1;
  }
  void mainResize() {
    QFETCH(int, grade);
    WriteImage(In("big.jpg"), 400, 300);
    WriteImage(In("Tall.BMP"), 50, 100);
    WriteImage(In("skip.jpg"), 64, 48);
    Open();
    // skip.jpg stays unselected, so it shows that only selected files are written.
    SelectOnly({"big.jpg", "Tall.BMP"});
    form_->Edit5->setText("200");
    // With size 200 on the longer side, big.jpg (400x300) becomes 200x150. Tall.BMP (50x100) is
    // enlarged to 100x200, since its longer side 100 is scaled to 200.
    form_->TrackBar4->setValue(grade);

    // The bar shows while the files are worked on.
    bool progressSeen = false;
    // Passing the form as the context drops the connection when the form goes away. A value counts
    // only while the bar is visible, so the reset to the minimum after the batch is not counted.
    QObject::connect(form_->ProgressBar1, &QProgressBar::valueChanged, form_.get(), [&](int value) {
      progressSeen = progressSeen || (value > 0 && form_->ProgressBar1->isVisible());
    });
    // The batch runs to its end inside this click, so every check below sees the finished state.
    QTest::mouseClick(form_->Button14, Qt::LeftButton);

    QVERIFY(progressSeen);
    QCOMPARE(ImageSize(In("resized/big.jpg")), QSize(200, 150));
    QCOMPARE(ImageSize(In("resized/Tall.BMP")), QSize(100, 200));
    QVERIFY(!QFile::exists(In("resized/skip.jpg")));
    QCOMPARE(ImageSize(In("big.jpg")), QSize(400, 300));
    QVERIFY(form_->ProgressBar1->isHidden());
    QCOMPARE(form_->ProgressBar1->value(), form_->ProgressBar1->minimum());
    QCOMPARE(form_->StatusBar1->currentMessage(), QString("写入 2 个，跳过 0 个，失败 0 个"));
    // The same files stay selected, to be resized again at another size.
    QCOMPARE(form_->FileListBox10->selectedItems().size(), 2);
    QVERIFY(form_->FileListBox10->findItems("big.jpg", Qt::MatchExactly)[0]->isSelected());
    QVERIFY(form_->FileListBox10->findItems("Tall.BMP", Qt::MatchExactly)[0]->isSelected());
    // The batch records its folder as the first recent folder.
    QCOMPARE(Caption(form_->M151), folder_);
    // The main page's size and grade are copied into the hidden pages' controls.
    for (const QLineEdit* size : {form_->Edit1, form_->Edit2, form_->Edit3}) QCOMPARE(size->text(), QString("200"));
    for (const QSlider* slider : {form_->TrackBar1, form_->TrackBar2, form_->TrackBar3})
      QCOMPARE(slider->value(), grade);
    QVERIFY(form_->Button14->isEnabled());
  }

  void overwrite_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QSize>("after");
    // In the Cancel row the image keeps its 400x300. With OK, size 100 gives 100x75 (300 scaled by
    // 100/400), written over the source.
    QTest::newRow("Cancel touches nothing") << "取消" << QSize(400, 300);
    QTest::newRow("OK writes over the file") << "确定" << QSize(100, 75);
  }
  void overwrite() {
    QFETCH(QString, answer);
    QFETCH(QSize, after);
    WriteImage(In("photo.jpg"), 400, 300);
    Open();
    SelectOnly({"photo.jpg"});
    form_->Edit5->setText("100");
    // Index 2 is overwrite mode: outputs replace the sources and no subfolder is made.
    form_->Radio1->SetItemIndex(2);
    BoxAnswerer answerer(answer);
    form_->Button14Click();

    QCOMPARE(answerer.seen.size(), size_t(1));
    QCOMPARE(answerer.seen[0].title, QString("确认"));
    QCOMPARE(answerer.seen[0].text, QString(appmsg::kOverwriteQuestion));
    QCOMPARE(ImageSize(In("photo.jpg")), after);
    QVERIFY(!QFileInfo::exists(In("resized")));
    // Only a batch that ran records the folder; after Cancel the first recent entry is still the
    // home folder a fresh start shows.
    const bool ran = after != QSize(400, 300);
    QCOMPARE(Caption(form_->M151), ran ? folder_ : sandbox_->HomeText());
    QVERIFY(form_->ProgressBar1->isHidden());
  }

  void sizeThatIsNoNumber() {
    WriteImage(In("a.jpg"), 80, 60);
    Open();
    SelectOnly({"a.jpg"});
    // A size that is no number makes the error box the only dialog shown, and nothing is written.
    form_->Edit5->setText("abc");
    BoxAnswerer answerer("确定");
    form_->Button14Click();
    QCOMPARE(answerer.seen.size(), size_t(1));
    QVERIFY(answerer.seen[0].text.startsWith("'abc' 不是可用的尺寸"));
    QVERIFY(!QFileInfo::exists(In("resized")));
    QCOMPARE(form_->Edit2->text(), QString("abc"));  // copied before the size was read
  }

  // Overwrite mode takes one size: several are refused before the overwrite question, with
  // nothing touched.
  void severalSizesInOverwriteMode() {
    WriteImage(In("a.jpg"), 80, 60);
    Open();
    SelectOnly({"a.jpg"});
    form_->Radio1->SetItemIndex(2);
    // A comma separates the two sizes.
    form_->Edit5->setText("40,20");
    BoxAnswerer answerer("确定");
    form_->Button14Click();
    QCOMPARE(answerer.seen.size(), size_t(1));
    QCOMPARE(answerer.seen[0].text, QString("覆写原文件时只能用一个尺寸：'40,20' 有多个尺寸，它们的输出会争用同一个文件名"));
    QCOMPARE(QImage(In("a.jpg")).size(), QSize(80, 60));
  }

  void keepDate() {
    WriteImage(In("a.jpg"), 80, 60);
    // A time well before now, so a copied date cannot be confused with the time the output was
    // written.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    SetModified(In("a.jpg"), old);
    Open();
    SelectOnly({"a.jpg"});
    form_->Edit5->setText("40");
    form_->CheckBox1->setChecked(true);
    form_->Button14Click();
    QCOMPARE(QFileInfo(In("resized/a.jpg")).lastModified(), old);
  }

  // With nothing selected the command writes nothing, so it makes no subfolder, but it still
  // records the folder. The bar it showed is left empty and still: a range whose maximum equals
  // its minimum is Qt's busy animation, not an empty bar.
  void emptyBatch() {
    WriteImage(In("a.jpg"), 80, 60);
    Open();
    // The first batch runs with one file in mode 0, leaving the bar after a real run before the
    // empty one starts.
    SelectOnly({"a.jpg"});
    form_->Edit5->setText("40");
    form_->Radio1->SetItemIndex(0);
    form_->Button14Click();
    QCOMPARE(form_->ProgressBar1->value(), form_->ProgressBar1->minimum());  // reset after the batch

    SelectOnly({});
    form_->Radio1->SetItemIndex(1);
    form_->Button14Click();
    QVERIFY(!QFileInfo::exists(In("resized")));
    QCOMPARE(Caption(form_->M151), folder_);
    QVERIFY(form_->ProgressBar1->isHidden());
    // A maximum above the minimum, with the value at the minimum, is what keeps the bar empty
    // rather than busy.
    QVERIFY(form_->ProgressBar1->maximum() > form_->ProgressBar1->minimum());
    QCOMPARE(form_->ProgressBar1->value(), form_->ProgressBar1->minimum());
  }

  // The hidden pages' commands: each reads its own controls and writes where its row says.
  void hiddenPageCommands_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("radio2");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QSize>("size");
    // The command column indexes the buttons array in the test. Edit2 and Edit3 hold 100:
    // photo.jpg (400x300) becomes 100x75 and scan.bmp (200x100) becomes 100x50. Conversion,
    // quality and grayscale keep the source's size.
    QTest::newRow("JPG tab") << 0 << "photo.jpg" << 0 << "mini-photo.jpg" << QSize(100, 75);
    QTest::newRow("BMP tab") << 1 << "scan.bmp" << 0 << "mini-scan.bmp" << QSize(100, 50);
    QTest::newRow("BMP -> JPG") << 2 << "scan.bmp" << 0 << "scan.bmp.jpg" << QSize(200, 100);
    // Radio2 index 1 turns 400x300 into 300x400. Index 2 keeps 200x100, since a half turn does not
    // swap the sides.
    QTest::newRow("rotate left") << 3 << "photo.jpg" << 1 << "left-photo.jpg" << QSize(300, 400);
    QTest::newRow("rotate upside down") << 3 << "scan.bmp" << 2 << "180-scan.bmp" << QSize(200, 100);
    QTest::newRow("JPEG quality") << 4 << "photo.jpg" << 0 << "q-photo.jpg" << QSize(400, 300);
    QTest::newRow("grayscale") << 5 << "photo.jpg" << 0 << "bw-photo.jpg" << QSize(400, 300);
  }
  void hiddenPageCommands() {
    QFETCH(int, command);
    QFETCH(QString, source);
    QFETCH(int, radio2);
    QFETCH(QString, output);
    QFETCH(QSize, size);
    WriteImage(In("photo.jpg"), 400, 300);
    WriteImage(In("scan.bmp"), 200, 100);
    Open();
    SelectOnly({source});
    // Index 0 is prefix mode, so the outputs sit beside their sources with a name prefix.
    form_->Radio1->SetItemIndex(0);
    form_->Radio2->SetItemIndex(radio2);
    form_->Edit2->setText("100");
    form_->Edit3->setText("100");
    QPushButton* const buttons[] = {form_->Button2, form_->Button3,  form_->Button6,
                                    form_->Button8, form_->Button10, form_->Button13};
    buttons[command]->click();
    QCOMPARE(ImageSize(In(output)), size);
    // Exactly one list item with the output's name shows the list was read again after the
    // command.
    QVERIFY(form_->FileListBox10->findItems(output, Qt::MatchExactly).size() == 1);  // refreshed
  }

  // The user opens another folder after the first file of a batch (events run between files).
  // The batch goes on with the files it started with: every output lies beside or below them,
  // and nothing in the other folder changes, not even its files of the same names.
  void folderChangeDuringBatch_data() {
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("mode");  // only the resizes, rotate and JPEG quality read it
    QTest::addColumn<bool>("keepDate");
    QTest::addColumn<QString>("output");  // %1 is the source's name
    QTest::addColumn<QSize>("size");
    // Sources are 40x30, and every size box holds 20: resizes give 20x15, rotation gives 30x40,
    // and the other commands keep 40x30. The resize button writes to "resized", the hidden pages
    // to "resizer".
    QTest::newRow("resize, subfolder") << 0 << "jpg" << 1 << false << "resized/%1" << QSize(20, 15);
    QTest::newRow("resize, overwrite") << 0 << "bmp" << 2 << false << "%1" << QSize(20, 15);
    QTest::newRow("resize, prefix, keep date") << 0 << "gif" << 0 << true << "mini-%1" << QSize(20, 15);
    QTest::newRow("JPG tab, subfolder") << 1 << "jpg" << 1 << true << "resizer/%1" << QSize(20, 15);
    QTest::newRow("GIF tab, overwrite") << 2 << "gif" << 2 << false << "%1" << QSize(20, 15);
    QTest::newRow("BMP tab, prefix") << 3 << "bmp" << 0 << false << "mini-%1" << QSize(20, 15);
    QTest::newRow("GIF -> JPG, keep date") << 4 << "gif" << 1 << true << "%1.jpg" << QSize(40, 30);
    QTest::newRow("JPG -> GIF") << 5 << "jpg" << 1 << false << "%1.gif" << QSize(40, 30);
    QTest::newRow("BMP -> JPG") << 6 << "bmp" << 1 << false << "%1.jpg" << QSize(40, 30);
    QTest::newRow("BMP -> GIF") << 7 << "bmp" << 1 << false << "%1.gif" << QSize(40, 30);
    QTest::newRow("rotate, subfolder, keep date") << 8 << "jpg" << 1 << true << "resizer/%1" << QSize(30, 40);
    QTest::newRow("rotate, overwrite") << 8 << "gif" << 2 << false << "%1" << QSize(30, 40);
    QTest::newRow("JPEG quality, prefix") << 9 << "jpg" << 0 << false << "q-%1" << QSize(40, 30);
    QTest::newRow("JPEG quality, overwrite") << 9 << "jpg" << 2 << false << "%1" << QSize(40, 30);
    QTest::newRow("grayscale") << 10 << "jpg" << 1 << false << "bw-%1" << QSize(40, 30);
  }
  void folderChangeDuringBatch() {
    QFETCH(int, command);
    QFETCH(QString, extension);
    QFETCH(int, mode);
    QFETCH(bool, keepDate);
    QFETCH(QString, output);
    QFETCH(QSize, size);
    const QStringList names = {"a." + extension, "b." + extension, "c." + extension};
    const QDateTime sourceTime(QDate(2003, 4, 5), QTime(6, 7, 8));
    const QString other = sandbox_->Folder("other");
    for (const QString& name : names) {
      // The other folder holds files with the same names but a different size and an older time,
      // so a write into it would change its snapshot.
      WriteImage(In(name), 40, 30);
      SetModified(In(name), sourceTime);
      WriteImage(other + "/" + name, 60, 20);
      SetModified(other + "/" + name, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    }
    const FolderState otherBefore = StateOf(other);
    Open();
    SelectOnly(names);
    form_->Radio1->SetItemIndex(mode);
    form_->CheckBox1->setChecked(keepDate);
    for (QLineEdit* sizeBox : {form_->Edit5, form_->Edit1, form_->Edit2, form_->Edit3}) sizeBox->setText("20");

    int changedAfter = 0;  // files done when the folder changed
    QTimer user;
    // A zero interval fires whenever the event loop runs, which happens between the batch's files.
    // The first time the visible bar reads at least 1, it opens the other folder once and records
    // that count.
    user.setInterval(0);
    QObject::connect(&user, &QTimer::timeout, [&] {
      if (changedAfter || !form_->ProgressBar1->isVisible() || form_->ProgressBar1->value() < 1) return;
      changedAfter = form_->ProgressBar1->value();
      form_->DirectoryListBox10->SetDirectory(other);
    });
    user.start();
    // Answers the overwrite question that mode 2 asks; any error box would also be counted in
    // seen.
    BoxAnswerer answerer("确定");
    // Indexed by the data's command column, in the same order as the rows.
    QPushButton* const buttons[] = {form_->Button14, form_->Button2, form_->Button1, form_->Button3,
                                    form_->Button4,  form_->Button5, form_->Button6, form_->Button7,
                                    form_->Button8,  form_->Button10, form_->Button13};
    buttons[command]->click();
    user.stop();

    // A count of 1 means the folder changed after the first file and before the second, so files
    // two and three were worked on after the change.
    QCOMPARE(changedAfter, 1);
    QCOMPARE(form_->DirectoryListBox10->Directory(), other);
    QCOMPARE(answerer.seen.size(), size_t(mode == 2 ? 1 : 0));  // the overwrite question, no error
    for (const QString& name : names) {
      const QString written = In(output.arg(name));
      QCOMPARE(ImageSize(written), size);
      if (keepDate) QCOMPARE(QFileInfo(written).lastModified(), sourceTime);
    }
    // Equal snapshots mean no file in the other folder was added, removed, rewritten or re-dated.
    QVERIFY(StateOf(other) == otherBefore);
  }
};

VELTO_UI_TEST_MAIN(BatchWindowTest)
#include "BatchWindowTest.moc"
