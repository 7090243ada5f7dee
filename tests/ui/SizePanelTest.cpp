// The status bar's size panel: the focused picture's size and its size after
// the main resize, following the focus, the size box and the options, from the
// picture's header alone.

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include "UiTestSupport.h"
#include "app/workers/koda.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"

using namespace velto;
using namespace velto::testing;

class SizePanelTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UiSandbox> sandbox_;

  // The folder's files listed in a started window, the size box set.
  static void Show(TForm1& form, const QString& folder, const QString& size) {
    form.DirectoryListBox10->SetDirectory(folder);
    form.Edit5->setText(size);
  }
  static void Focus(TForm1& form, const QString& name) {
    const QList<QListWidgetItem*> found = form.FileListBox10->findItems(name, Qt::MatchExactly);
    QVERIFY(found.size() == 1);
    form.FileListBox10->setCurrentItem(found.front());
  }

 private slots:
  void init() { sandbox_ = std::make_unique<UiSandbox>(); }
  void cleanup() {
    sandbox_.reset();
    SetHonourPhotoMetadata(true);
  }

  void showsTheSizeBeforeAndAfter_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("noEnlarge");
    QTest::addColumn<bool>("photos");
    QTest::addColumn<QString>("shown");
    QTest::newRow("smaller") << "big.jpg"
                             << "640" << false << true << "4000 × 3000 → 640 × 480";
    QTest::newRow("enlarged") << "small.gif"
                              << "800" << false << true << "300 × 200 → 800 × 533";
    QTest::newRow("never enlarged") << "small.gif"
                                    << "800" << true << true << "300 × 200 (不放大)";
    QTest::newRow("equal side, never enlarged") << "small.gif"
                                                << "300" << true << true << "300 × 200 (不放大)";
    QTest::newRow("bmp") << "wide.bmp"
                         << "27" << true << true << "54 × 13 → 27 × 6";
    // Stored 24 x 56 with EXIF Orientation 6.
    QTest::newRow("upright photo") << "o.jpg"
                                   << "28" << false << true << "56 × 24 → 28 × 12";
    QTest::newRow("photo as stored") << "o.jpg"
                                     << "28" << false << false << "24 × 56 → 12 × 28";
    QTest::newRow("no valid size") << "big.jpg"
                                   << "abc" << false << true << "4000 × 3000";
    QTest::newRow("past the pixel ceiling") << "small.gif"
                                            << "99999" << false << true << "300 × 200 → 99999 × 66666 (太大)";
    QTest::newRow("unreadable header") << "broken.jpg"
                                       << "640" << false << true << "无法读取此图片";
    // The forms of the size grammar, on a landscape picture and a portrait one.
    QTest::newRow("box") << "big.jpg"
                         << "1920 X 1080" << false << true << "4000 × 3000 → 1440 × 1080";
    QTest::newRow("box, portrait") << "o.jpg"
                                   << "1920×1080" << false << false << "24 × 56 → 463 × 1080";
    QTest::newRow("width") << "small.gif"
                           << "150x" << false << true << "300 × 200 → 150 × 100";
    QTest::newRow("height") << "o.jpg"
                            << "x12" << false << true << "56 × 24 → 28 × 12";
    QTest::newRow("percentage") << "big.jpg"
                                << "50%" << false << true << "4000 × 3000 → 2000 × 1500";
    QTest::newRow("shorter side") << "big.jpg"
                                  << "300^" << false << true << "4000 × 3000 → 400 × 300";
    QTest::newRow("fill and crop") << "big.jpg"
                                   << "1200x1200^" << false << true << "4000 × 3000 → 1200 × 1200 (裁剪)";
    QTest::newRow("fill and crop, portrait") << "o.jpg"
                                             << "20x20^" << false << false << "24 × 56 → 20 × 20 (裁剪)";
    // Covering 60000 x 1 takes 60000 x 40000 pixels before the middle row is cut.
    QTest::newRow("fill past the pixel ceiling") << "small.gif"
                                                 << "60000x1^" << false << true
                                                 << "300 × 200 → 60000 × 1 (裁剪) (太大)";
    QTest::newRow("exact") << "wide.bmp"
                           << "300x100!" << false << true << "54 × 13 → 300 × 100";
    QTest::newRow("only smaller") << "small.gif"
                                  << "800>" << false << true << "300 × 200 (不放大)";
    QTest::newRow("several sizes") << "big.jpg"
                                   << "1920, 640" << false << true << "4000 × 3000 → 1920 × 1440；640 × 480";
    QTest::newRow("several, one passed over") << "small.gif"
                                              << "1000>,100" << false << true
                                              << "300 × 200 → 300 × 200 (不放大)；100 × 67";
  }
  void showsTheSizeBeforeAndAfter() {
    QFETCH(QString, file);
    QFETCH(QString, size);
    QFETCH(bool, noEnlarge);
    QFETCH(bool, photos);
    QFETCH(QString, shown);
    const QString folder = sandbox_->Folder("photos");
    WriteImage(folder + "/big.jpg", 4000, 3000);
    WriteImage(folder + "/small.gif", 300, 200);
    WriteImage(folder + "/wide.bmp", 54, 13);
    WriteBytes(folder + "/broken.jpg", "not a picture");
    QVERIFY(QFile::copy(VELTO_TEST_DATA_DIR "/orientation/orientation-6.jpg", folder + "/o.jpg"));
    TForm1 form;
    QVERIFY(Start(form));
    if (noEnlarge) form.NoEnlarge1->trigger();
    if (!photos) form.PhotoMetadata1->trigger();
    Show(form, folder, size);
    Focus(form, file);
    QCOMPARE(form.SizePanel->text(), shown);
  }

  // A size whose output would pass the pixel ceiling is refused before any file is touched, in
  // the main resize and in a tab's; a size the pictures can take is not.
  void sizePastTheCeilingIsRefused_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("refused");
    QTest::newRow("99999 on 300 x 200") << "99999" << true;
    QTest::newRow("1000 on 300 x 200") << "1000" << false;
  }
  void sizePastTheCeilingIsRefused() {
    QFETCH(QString, size);
    QFETCH(bool, refused);
    const QString folder = sandbox_->Folder("photos");
    WriteImage(folder + "/a.jpg", 30, 20);
    WriteImage(folder + "/small.gif", 300, 200);
    TForm1 form;
    QVERIFY(Start(form));
    Show(form, folder, size);
    form.FileListBox10->selectAll();
    {
      BoxAnswerer answerer("确定");
      form.Button14Click();
      QCOMPARE(answerer.seen.size(), size_t(refused ? 1 : 0));
      if (refused)
        QCOMPARE(answerer.seen[0].text, QString("像素数量 99999 太大：a.jpg 的输出会超过一张图片可有的像素"));
      QCOMPARE(QFileInfo::exists(folder + "/resized"), !refused);
    }
    if (!refused) return;
    form.Edit1->setText(size);
    BoxAnswerer answerer("确定");
    form.Button1Click();  // the GIF tab takes every file as GIF: a.jpg fails to read, small.gif is too large
    QCOMPARE(answerer.seen.size(), size_t(1));
    QVERIFY(answerer.seen[0].text.contains("太大"));
    QVERIFY(!QFileInfo::exists(folder + "/resized"));
  }

  // The size boxes, the visible one and the tabs', show the forms a size may take, in the
  // interface language.
  void sizeBoxesShowTheForms() {
    TForm1 form;
    QVERIFY(Start(form));
    for (const QLineEdit* box : {form.Edit5, form.Edit1, form.Edit2, form.Edit3}) {
      QVERIFY2(box->toolTip().contains("1200x1200^ 填满并裁剪"), qPrintable(box->toolTip()));
      QVERIFY(box->toolTip().contains("1920,1280,640"));
    }
    form.English1->trigger();
    const QString english = form.Edit5->toolTip();
    form.Chinese1->trigger();
    QVERIFY2(english.contains("1200x1200^ fill and crop"), qPrintable(english));
  }

  // Every change the panel depends on shows at once.
  void followsTheFocusTheSizeAndTheOptions() {
    const QString folder = sandbox_->Folder("photos");
    WriteImage(folder + "/a.jpg", 300, 200);
    QVERIFY(QFile::copy(VELTO_TEST_DATA_DIR "/orientation/orientation-6.jpg", folder + "/b.jpg"));
    TForm1 form;
    QVERIFY(Start(form));
    Show(form, folder, "100");
    Focus(form, "a.jpg");
    QCOMPARE(form.SizePanel->text(), QString("300 × 200 → 100 × 67"));
    form.Edit5->setText("400");
    QCOMPARE(form.SizePanel->text(), QString("300 × 200 → 400 × 267"));
    form.NoEnlarge1->trigger();
    QCOMPARE(form.SizePanel->text(), QString("300 × 200 (不放大)"));
    Focus(form, "b.jpg");
    QCOMPARE(form.SizePanel->text(), QString("56 × 24 (不放大)"));
    form.NoEnlarge1->trigger();
    form.PhotoMetadata1->trigger();
    QCOMPARE(form.SizePanel->text(), QString("24 × 56 → 171 × 400"));
    // Another folder: nothing is focused.
    form.DirectoryListBox10->SetDirectory(sandbox_->Folder("empty"));
    QCOMPARE(form.SizePanel->text(), QString());
  }

  // A BMP of 4000 x 3000 pixels cut after its headers: the loader refuses it,
  // the panel, which reads nothing beyond the header, does not.
  void readsTheHeaderOnly() {
    const QString folder = sandbox_->Folder("photos");
    QByteArray bmp = QByteArray("BM") + QByteArray::fromHex(
                                            "36c9d502"
                                            "00000000"
                                            "36000000");  // file header
    bmp += QByteArray::fromHex(
        "28000000"
        "a00f0000"
        "b80b0000"
        "0100"
        "1800"
        "00000000"
        "00000000"
        "00000000"
        "00000000"
        "00000000"
        "00000000");  // 40-byte info header
    WriteBytes(folder + "/a.bmp", bmp);
    TForm1 form;
    QVERIFY(Start(form));
    Show(form, folder, "640");
    Focus(form, "a.bmp");
    QCOMPARE(form.SizePanel->text(), QString("4000 × 3000 → 640 × 480"));
    TBitmap loaded;
    QVERIFY_THROWS_EXCEPTION(std::exception, loaded.LoadFromFile((folder + "/a.bmp").toStdString()));
  }
};

VELTO_UI_TEST_MAIN(SizePanelTest)
#include "SizePanelTest.moc"
