// The preview window and the viewer: sizes by the divisor and its zoom, the scale a JPEG preview
// is decoded at, the check marks of the preview items, the viewer's size against the screen, and
// failures that change nothing.

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <cstdlib>

#include "UiTestSupport.h"
#include "app/reg.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/preview.h"
#include "app/ui/slika.h"

using namespace velto;
using namespace velto::testing;

class PreviewTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UiSandbox> sandbox_;
  std::unique_ptr<TForm1> form_;
  QString folder_;

  // Clicks the item as the user does, which selects it, focuses it and loads the preview, and
  // waits for the preview's decode.
  void ClickItem(const QString& name) {
    TFileListBox& list = *form_->FileListBox10;
    const QList<QListWidgetItem*> found = list.findItems(name, Qt::MatchExactly);
    QVERIFY(found.size() == 1);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(found[0]).center());
    QVERIFY(found[0]->isSelected());
    QTRY_VERIFY(!form_->PreviewForm->Decoding());
  }
  void DoubleClickItem(const QString& name) {
    TFileListBox& list = *form_->FileListBox10;
    const QPoint at = list.visualItemRect(list.findItems(name, Qt::MatchExactly).at(0)).center();
    // A double click as the system delivers it: a click, then the second press as a double click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
  }
  // The mean difference of two pictures of one size over every channel, on 0..255.
  static double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
      for (int i = 0; i < 3 * x.width(); ++i) sum += std::abs(x.constScanLine(row)[i] - y.constScanLine(row)[i]);
    return sum / (3.0 * x.width() * x.height());
  }
  QSize PreviewShown() const {
    if (form_->PreviewForm->size() != form_->PreviewForm->Image1->size()) return QSize(-1, -1);  // must follow it
    return form_->PreviewForm->Image1->size();
  }

 private slots:
  void init() {
    sandbox_ = std::make_unique<UiSandbox>();
    folder_ = sandbox_->Folder("pictures");
    WriteImage(folder_ + "/photo.jpg", 400, 300);
    WriteImage(folder_ + "/wide.jpg", 200, 100);
    WriteImage(folder_ + "/photo.bmp", 400, 300);
    WriteImage(folder_ + "/photo.png", 400, 300);
    WriteImage(folder_ + "/huge.bmp", 3000, 2000);
    WriteBytes(folder_ + "/broken.jpg", "not a JPEG file");
    WriteBytes(folder_ + "/broken.gif", "GIF89a");
    // Stored 24 x 56 with EXIF Orientation 6: a 56 x 24 picture seen upright.
    QVERIFY(QFile::copy(VELTO_TEST_DATA_DIR "/orientation/orientation-6.jpg", folder_ + "/turned.jpg"));
    // Four frames of 2 x 2 pixels, half a second each, looping for ever.
    QVERIFY(QFile::copy(VELTO_CORPORA_DIR "/gif/pygif-test-suite/animation.gif", folder_ + "/anim.gif"));
    WriteRegString(SettingsKey, "Recent1", folder_.toStdString());
    form_ = std::make_unique<TForm1>();
    QVERIFY(Start(*form_));
    QTRY_VERIFY(form_->PreviewForm->isVisible());  // the start-up timer
  }
  void cleanup() {
    form_.reset();
    sandbox_.reset();
  }

  void previewZoom_data() {
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<QSize>("size");
    QTest::newRow("divisor 4") << QList<int>{} << QSize(100, 75);
    QTest::newRow("left: divisor 6") << QList<int>{Qt::LeftButton} << QSize(67, 50);
    QTest::newRow("right: divisor 2.8") << QList<int>{Qt::RightButton} << QSize(143, 107);
    QTest::newRow("middle restores 4") << QList<int>{Qt::LeftButton, Qt::LeftButton, Qt::MiddleButton}
                                       << QSize(100, 75);
    QTest::newRow("right then left: 4.2") << QList<int>{Qt::RightButton, Qt::LeftButton} << QSize(95, 71);
  }
  void previewZoom() {
    QFETCH(QList<int>, buttons);
    QFETCH(QSize, size);
    ClickItem("photo.jpg");
    QCOMPARE(form_->PreviewForm->PictureSize(), QSize(400, 300));
    for (int button : buttons) QTest::mouseClick(form_->PreviewForm->Image1, Qt::MouseButton(button));
    QCOMPARE(PreviewShown(), size);
  }

  // A JPEG is decoded at the largest reduction that still holds every pixel the preview shows, a
  // BMP or PNG gives only the rows and columns the preview shows; what it shows is the picture the
  // viewer shows whole (which decodes at full size), shrunk.
  // Photos are shown upright by their EXIF orientation, reduced or not.
  void previewDecodesTheShownPixels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("divisor");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("a quarter") << "photo.jpg" << 4.0 << QSize(400, 300) << QSize(100, 75);
    QTest::newRow("an eighth") << "photo.jpg" << 8.0 << QSize(400, 300) << QSize(50, 38);
    QTest::newRow("between: a quarter") << "photo.jpg" << 6.0 << QSize(400, 300) << QSize(100, 75);
    QTest::newRow("half") << "photo.jpg" << 2.0 << QSize(400, 300) << QSize(200, 150);
    QTest::newRow("above half: whole") << "photo.jpg" << 1.9 << QSize(400, 300) << QSize(400, 300);
    QTest::newRow("small, above half") << "wide.jpg" << 1.5 << QSize(200, 100) << QSize(200, 100);
    QTest::newRow("turned by EXIF") << "turned.jpg" << 4.0 << QSize(56, 24) << QSize(14, 6);
    QTest::newRow("turned, whole") << "turned.jpg" << 1.5 << QSize(56, 24) << QSize(56, 24);
    QTest::newRow("BMP rows: a quarter") << "photo.bmp" << 4.0 << QSize(400, 300) << QSize(100, 75);
    QTest::newRow("BMP rows: a sixth") << "photo.bmp" << 6.0 << QSize(400, 300) << QSize(67, 50);
    QTest::newRow("PNG rows: a quarter") << "photo.png" << 4.0 << QSize(400, 300) << QSize(100, 75);
  }
  void previewDecodesTheShownPixels() {
    QFETCH(QString, name);
    QFETCH(double, divisor);
    QFETCH(QSize, picture);
    QFETCH(QSize, decoded);
    form_->PreviewDivisor = divisor;
    ClickItem(name);
    const TPreviewForm& preview = *form_->PreviewForm;
    QCOMPARE(preview.PictureSize(), picture);
    QCOMPARE(preview.Picture().size(), decoded);
    QCOMPARE(preview.Image1->pixmap().size(), decoded);
    QVERIFY(decoded.width() >= PreviewShown().width() && decoded.height() >= PreviewShown().height());

    DoubleClickItem(name);
    QCOMPARE(form_->Slikca->PictureSize(), picture);
    const QImage whole = form_->Slikca->Image1->pixmap().toImage();
    const QImage shrunk = whole.scaled(decoded, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Flat areas and gradients: a reduced decode and a shrunk full one differ by a few levels at
    // edges only, where a wrong turn or crop differs by a hundred.
    QVERIFY2(MeanDifference(preview.Picture(), shrunk) < 4.0,
             qPrintable(QString::number(MeanDifference(preview.Picture(), shrunk))));
  }

  // A file that does not load says so in the preview, which keeps its size, and the next one
  // that loads is shown again; a click that leaves the focused item unselected keeps the picture
  // and only applies the divisor again.
  void failedLoadsSaySo() {
    ClickItem("photo.jpg");
    QTest::mouseClick(form_->PreviewForm->Image1, Qt::LeftButton);
    form_->PreviewDivisor = 2.0L;
    for (const char* name : {"broken.jpg", "broken.gif"}) {
      ClickItem(name);
      QVERIFY(form_->PreviewForm->Unreadable());
      QVERIFY(form_->PreviewForm->Image1->pixmap().isNull());
      QCOMPARE(form_->PreviewForm->Image1->text(), QString("无法读取此图片"));
      QCOMPARE(PreviewShown(), QSize(200, 150));
    }
    ClickItem("wide.jpg");
    QVERIFY(!form_->PreviewForm->Unreadable());
    QCOMPARE(form_->PreviewForm->Image1->pixmap().size(), QSize(100, 50));
    QCOMPARE(PreviewShown(), QSize(100, 50));
    form_->PreviewDivisor = 4.0L;
    TFileListBox& list = *form_->FileListBox10;
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list.visualItemRect(list.currentItem()).center());  // toggles it off
    QVERIFY(form_->FileListBox10->FileName().isEmpty());
    QCOMPARE(PreviewShown(), QSize(50, 25));
  }

  // The decode runs beside the window: the click returns before the picture is there, and the
  // window takes it when it comes. Of requests made while one decodes, only the newest is shown.
  void previewDecodesOffTheInterfaceThread() {
    ClickItem("photo.jpg");
    form_->FileListBox10->setCurrentRow(
        form_->FileListBox10->row(form_->FileListBox10->findItems("huge.bmp", Qt::MatchExactly).at(0)));
    form_->FileListBox10Click();
    QVERIFY(form_->PreviewForm->Decoding());
    QCOMPARE(form_->PreviewForm->PictureSize(), QSize(400, 300));
    QTRY_COMPARE(form_->PreviewForm->PictureSize(), QSize(3000, 2000));
    QCOMPARE(PreviewShown(), QSize(750, 500));

    // Every size the window takes from here on.
    QList<QSize> sizes;
    struct SizeSpy : QObject {
      QList<QSize>& sizes;
      explicit SizeSpy(QList<QSize>& s) : sizes(s) {}
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) sizes << static_cast<QResizeEvent*>(event)->size();
        return false;
      }
    } spy(sizes);
    form_->PreviewForm->installEventFilter(&spy);
    for (const char* name : {"wide.jpg", "huge.bmp", "photo.jpg"}) {
      form_->FileListBox10->setCurrentRow(
          form_->FileListBox10->row(form_->FileListBox10->findItems(name, Qt::MatchExactly).at(0)));
      form_->FileListBox10Click();
    }
    QTRY_VERIFY(!form_->PreviewForm->Decoding());
    form_->PreviewForm->removeEventFilter(&spy);
    QCOMPARE(form_->PreviewForm->PictureSize(), QSize(400, 300));
    QCOMPARE(PreviewShown(), QSize(100, 75));
    QVERIFY2(!sizes.contains(QSize(50, 25)), "the stale wide.jpg was shown");
  }

  void previewSize_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<double>("divisor");
    QTest::addColumn<QSize>("size");
    QTest::newRow("halves to even") << QSize(10, 6) << 4.0 << QSize(2, 2);
    QTest::newRow("2.5 and 3.5") << QSize(5, 7) << 2.0 << QSize(2, 4);
    QTest::newRow("no picture") << QSize(0, 0) << 4.0 << QSize(1, 1);
    QTest::newRow("huge divisor") << QSize(400, 300) << 1e9 << QSize(1, 1);
    // Beyond the screen: the picture's proportions within it.
    QTest::newRow("tiny divisor") << QSize(400, 300) << 1e-9 << QSize(933, 700);
    QTest::newRow("zero divisor") << QSize(400, 300) << 0.0 << QSize(933, 700);
    QTest::newRow("tall portrait") << QSize(2448, 4352) << 4.0 << QSize(394, 700);
    QTest::newRow("wide panorama") << QSize(12000, 1000) << 2.0 << QSize(1024, 85);
    QTest::newRow("one pixel high, very wide") << QSize(100000, 1) << 1.0 << QSize(1024, 1);
  }
  void previewSize() {
    QFETCH(QSize, picture);
    QFETCH(double, divisor);
    QFETCH(QSize, size);
    QCOMPARE(PreviewSize(picture, divisor, QSize(1024, 700)), size);
  }

  void previewToggle() {
    QVERIFY(form_->M12->isChecked() && form_->MM12->isChecked());
    ClickItem("photo.jpg");
    form_->MM12->trigger();
    QVERIFY(!form_->PreviewForm->isVisible());
    QVERIFY(!form_->M12->isChecked() && !form_->MM12->isChecked());
    form_->PreviewDivisor = 8.0L;
    form_->M12Click();
    QVERIFY(form_->PreviewForm->isVisible());
    QVERIFY(form_->M12->isChecked() && form_->MM12->isChecked());
    QCOMPARE(PreviewShown(), QSize(50, 38));  // sized, not loaded again
    // Closed by its own frame: hidden, marks cleared, still there.
    form_->PreviewForm->close();
    QVERIFY(!form_->M12->isChecked() && !form_->MM12->isChecked());
    form_->MM12->trigger();
    QVERIFY(form_->PreviewForm->isVisible());
  }

  void viewerSize_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("viewer");
    QTest::newRow("fits") << QSize(200, 100) << QSize(209, 128);
    QTest::newRow("larger than the screen") << QSize(3000, 2000) << QSize(1015, 740);
    QTest::newRow("as wide as the screen") << QSize(1024, 100) << QSize(1015, 128);
    QTest::newRow("as high as the screen") << QSize(100, 768) << QSize(109, 740);
  }
  void viewerSize() {
    QFETCH(QSize, picture);
    QFETCH(QSize, viewer);
    QCOMPARE(ViewerSize(picture, QSize(1024, 768)), viewer);
  }

  void viewerOpensCentredAndHidesOnClick() {
    TSlikca& viewer = *form_->Slikca;
    DoubleClickItem("wide.jpg");
    QVERIFY(viewer.isVisible());
    // The allowances are for the frame: offscreen windows carry one of 2 pixels on each side.
    QCOMPARE(viewer.frameGeometry().size(), QSize(209, 128));
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    QVERIFY((viewer.frameGeometry().center() - desktop.center()).manhattanLength() <= 2);
    QCOMPARE(viewer.ScrollBox->horizontalScrollBar()->maximum(), 0);
    QTest::mouseClick(viewer.Image1, Qt::LeftButton);
    QVERIFY(!viewer.isVisible());
    // Esc closes it too, wherever in the viewer the key goes.
    DoubleClickItem("wide.jpg");
    QVERIFY(viewer.isVisible());
    QTest::keyClick(viewer.ScrollBox, Qt::Key_Escape);
    QVERIFY(!viewer.isVisible());
  }

  // A picture larger than the screen: the whole frame, scroll bars included, stays on the screen.
  void viewerScrollsALargePicture() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY(screen.width() < 3000 && screen.height() < 2000);
    ClickItem("huge.bmp");
    form_->M13Click();
    TSlikca& viewer = *form_->Slikca;
    QVERIFY(viewer.isVisible());
    QCOMPARE(viewer.frameGeometry().size(), QSize(screen.width() - 9, screen.height() - 28));
    QVERIFY(screen.contains(viewer.frameGeometry()));
    QCOMPARE(viewer.PictureSize(), QSize(3000, 2000));
    for (const QScrollBar* bar : {viewer.ScrollBox->horizontalScrollBar(), viewer.ScrollBox->verticalScrollBar()}) {
      QTRY_VERIFY(bar->isVisible());  // the scroll area lays itself out in posted events
      QVERIFY(bar->maximum() > 0);
      QVERIFY(screen.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())));
    }
  }

  // The viewer plays an animation; hiding it or loading another file stops the painter.
  void viewerPlaysAnAnimatedGif() {
    TSlikca& viewer = *form_->Slikca;
    for (const char* next : {"hide", "wide.jpg"}) {
      DoubleClickItem("anim.gif");
      QVERIFY(viewer.isVisible());
      QCOMPARE(viewer.PictureSize(), QSize(2, 2));
      QVERIFY(viewer.Animating());
      const QImage first = viewer.Image1->pixmap().toImage();
      QTRY_VERIFY_WITH_TIMEOUT(viewer.Image1->pixmap().toImage() != first, 5000);
      if (QString(next) == "hide") viewer.hide();
      else DoubleClickItem(next);
      QVERIFY(!viewer.Animating());
    }
    QCOMPARE(viewer.PictureSize(), QSize(200, 100));
  }

  void viewerIgnoresFailedLoads() {
    TSlikca& viewer = *form_->Slikca;
    DoubleClickItem("broken.jpg");
    QVERIFY(!viewer.isVisible());
    DoubleClickItem("wide.jpg");
    viewer.hide();
    const QSize before = viewer.size();
    DoubleClickItem("broken.gif");
    QVERIFY(!viewer.isVisible());
    QCOMPARE(viewer.size(), before);
    QCOMPARE(viewer.PictureSize(), QSize(200, 100));
  }
};

VELTO_UI_TEST_MAIN(PreviewTest)
#include "PreviewTest.moc"
