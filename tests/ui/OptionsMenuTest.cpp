// The options menu: where it stands and what it starts with, each switch stored under its own
// value and read at the next start, the file-date item as the hidden options page's check box,
// and what the switches do to a batch of an animated GIF, an EXIF-turned photo and a picture
// smaller than the size.

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QStatusBar>

#include "UiTestSupport.h"
#include "app/workers/koda.h"
#include "app/reg.h"
#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/MenuCaptions.h"
#include "platform/graphics/Canvas.h"

using namespace velto;
using namespace velto::testing;

namespace {

// An animation of three whole frames, red, green and blue, in colours off the web cube.
void WriteAnimation(const QString& path) {
  TGIFImage gif;
  gif.ReductionMethod = rdNone;  // each frame's one colour as it is
  for (const TColor color : {RGB(200, 40, 40), RGB(40, 200, 40), RGB(40, 40, 200)}) {
    TBitmap frame;
    frame.SetPixelFormat(pf24bit);
    frame.SetSize(60, 40);
    frame.Canvas().Brush.Color = color;
    frame.Canvas().FillRect(frame.Canvas().ClipRect());
    gif.AddFrame(frame);
  }
  gif.SaveToFile(path.toStdString());
}

struct GifLook {
  int frames = 0;
  bool onlyCubeColours = true;  // every colour of the first frame's table lies on the web cube
};

GifLook LookAt(const QString& path) {
  GifLook look;
  TGIFImage gif;
  gif.LoadFromFile(path.toStdString());
  look.frames = gif.Frames().ItemCount();
  const TGIFColorMap& colours = gif.Frames().ItemAt(0)->LocalColors();
  for (int i = 0; i < colours.EntryCount(); ++i) {
    const TGIFColor& c = colours.Entry(i);
    look.onlyCubeColours = look.onlyCubeColours && c.Red % 51 == 0 && c.Green % 51 == 0 && c.Blue % 51 == 0;
  }
  return look;
}

}  // namespace

class OptionsMenuTest : public QObject {
  Q_OBJECT

  std::unique_ptr<UiSandbox> sandbox_;

  static std::string Stored(const char* name) { return PeekRegString(SettingsKey, name, "<absent>"); }
  static QAction* ItemNamed(TForm1& form, const QString& name) { return form.findChild<QAction*>(name); }

 private slots:
  void init() { sandbox_ = std::make_unique<UiSandbox>(); }
  void cleanup() {
    sandbox_.reset();
    SetHonourPhotoMetadata(true);  // the process's setting, as the next test starts it
  }

  void standsBetweenFileAndHelpWithItsDefaults() {
    TForm1 form;
    QVERIFY(Start(form));
    QStringList menus;
    for (const QAction* menu : form.MainMenu2->actions()) menus << menu->text();
    QCOMPARE(menus, (QStringList{"文件", "选项", "工具", "帮助"}));
    // Five switches and where outputs go (three choices, one checked), the output format (one
    // choice checked) and four items of what outputs are made; the language submenu follows them
    // below a separator.
    const QList<QAction*> actions = form.Options1->actions();
    QCOMPARE(actions.size(), 13);
    QVERIFY(actions[11]->isSeparator());
    QCOMPARE(actions[12]->menu(), form.Language1);
    for (QMenu* menu : {form.Options1, form.OutputPlace1, form.OutputFormat1}) {
      QStringList items;
      QList<bool> checked;
      for (const QAction* item : menu == form.Options1 ? actions.mid(0, 11) : menu->actions()) {
        items << Caption(item);
        QVERIFY(item->isCheckable() || item->menu() == form.OutputPlace1 || item->menu() == form.OutputFormat1);
        checked << item->isChecked();
      }
      if (menu == form.Options1) {
        QCOMPARE(items, (QStringList{"不放大较小的图片", "保留 GIF 动画", "GIF 自适应调色板", "按 EXIF 方向摆正并保留照片信息",
                                     "保留文件日期", "输出位置", "输出格式", "删除位置信息", "删除照片信息",
                                     "结果更大时保留原图", "文件大小上限…"}));
        QCOMPARE(checked, (QList<bool>{false, false, false, true, false, false, false, false, false, false, false}));
      } else if (menu == form.OutputFormat1) {
        QCOMPARE(items, (QStringList{"保持原格式", "JPEG", "PNG", "WebP", "GIF", "BMP", "HEIC", "AVIF", "JPEG XL", "TIFF"}));
        QCOMPARE(checked, (QList<bool>{true, false, false, false, false, false, false, false, false, false}));
      } else {
        QCOMPARE(items, (QStringList{"resized 子文件夹", "文件名加前缀 mini-", "替换原图"}));
        QCOMPARE(checked, (QList<bool>{true, false, false}));
      }
    }
    QVERIFY(!form.CheckBox1->isChecked());
    // Starting stores nothing of its own.
    for (const char* value : {"noEnlarge", "gifAnimation", "gifPalette", "photoMetadata", "keepDate", "outputPlace",
                              "outputFormat", "stripLocation", "stripMetadata", "neverLarger", "maxBytes"})
      QCOMPARE(Stored(value), std::string("<absent>"));
  }

  void eachSwitchIsStoredAndReadAtStart_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("initially");
    QTest::newRow("never enlarge") << "NoEnlarge1" << "noEnlarge" << false;
    QTest::newRow("animation") << "KeepGifAnimation1" << "gifAnimation" << false;
    QTest::newRow("palette") << "AdaptiveGifPalette1" << "gifPalette" << false;
    QTest::newRow("photos") << "PhotoMetadata1" << "photoMetadata" << true;
    QTest::newRow("dates") << "KeepFileDate1" << "keepDate" << false;
    QTest::newRow("location") << "StripLocation1" << "stripLocation" << false;
    QTest::newRow("photo information") << "StripMetadata1" << "stripMetadata" << false;
    QTest::newRow("never larger") << "NeverLarger1" << "neverLarger" << false;
  }
  void eachSwitchIsStoredAndReadAtStart() {
    QFETCH(QString, item);
    QFETCH(QString, value);
    QFETCH(bool, initially);
    const std::string name = value.toStdString();
    for (const bool expected : {!initially, initially}) {
      {
        TForm1 form;
        QVERIFY(Start(form));
        QAction* action = ItemNamed(form, item);
        QVERIFY(action);
        action->trigger();
        QCOMPARE(action->isChecked(), expected);
        QCOMPARE(Stored(name.c_str()), std::string(expected ? "1" : "0"));
        form.close();
      }
      TForm1 again;
      QVERIFY(Start(again));
      QCOMPARE(ItemNamed(again, item)->isChecked(), expected);
      if (item == "KeepFileDate1") QCOMPARE(again.CheckBox1->isChecked(), expected);
    }
  }

  void theFileDateItemShowsTheHiddenCheckBox() {
    TForm1 form;
    QVERIFY(Start(form));
    form.KeepFileDate1Click();
    QVERIFY(form.CheckBox1->isChecked());
    form.CheckBox1->setChecked(false);
    QVERIFY(!form.KeepFileDate1->isChecked());
    QCOMPARE(Stored("keepDate"), std::string("0"));
  }

  void switchesChangeWhatABatchWrites_data() {
    QTest::addColumn<bool>("switched");
    QTest::newRow("as the window starts") << false;
    QTest::newRow("every switch turned") << true;
  }
  void switchesChangeWhatABatchWrites() {
    QFETCH(bool, switched);
    const QString folder = sandbox_->Folder("photos");
    WriteAnimation(folder + "/a.gif");
    // Stored 24 x 56 with EXIF Orientation 6: 56 x 24 seen upright.
    QVERIFY(QFile::copy(VELTO_TEST_DATA_DIR "/orientation/orientation-6.jpg", folder + "/o.jpg"));
    const QDateTime past(QDate(2001, 2, 3), QTime(4, 5, 6));
    SetModified(folder + "/o.jpg", past);
    WriteImage(folder + "/small.bmp", 20, 10);  // below the size: never enlarged
    {
      // Switched in one run, used in the next: the batch runs on what was read at start.
      TForm1 form;
      QVERIFY(Start(form));
      // The switches and the output place; the items of what outputs are made have a test of
      // their own.
      if (switched)
        for (QAction* item : form.Options1->actions().mid(0, 6)) item->trigger();
      form.close();
    }
    TForm1 form;
    QVERIFY(Start(form));
    form.DirectoryListBox10->SetDirectory(folder);
    form.FileListBox10->selectAll();
    form.Edit5->setText("28");
    form.Button14Click();

    const GifLook gif = LookAt(folder + "/resized/a.gif");
    QCOMPARE(gif.frames, switched ? 3 : 1);
    QCOMPARE(gif.onlyCubeColours, !switched);
    QCOMPARE(ImageSize(folder + "/resized/o.jpg"), switched ? QSize(12, 28) : QSize(28, 12));
    QCOMPARE(QFileInfo(folder + "/resized/o.jpg").lastModified() == past, switched);
    QCOMPARE(QFile::exists(folder + "/resized/small.bmp"), !switched);
    // What was passed over is counted in the status bar's summary after the batch.
    const QString summary = switched ? "写入 2 个，跳过 1 个，失败 0 个" : "写入 3 个，跳过 0 个，失败 0 个";
    QCOMPARE(form.StatusBar1->currentMessage(), summary);
  }

  // The output format, metadata, never-larger and file-size items, chosen in one run, stored, and
  // what the next run's batch writes by them.
  void outputItemsAreStoredAndReachTheBatch() {
    const QString folder = sandbox_->Folder("formats");
    QVERIFY(QFile::copy(VELTO_TEST_DATA_DIR "/orientation/orientation-6.jpg", folder + "/o.jpg"));
    QVERIFY(QFile::setPermissions(folder + "/o.jpg", QFile::ReadOwner | QFile::WriteOwner));
    WriteImage(folder + "/b.bmp", 300, 200);
    {
      TForm1 form;
      QVERIFY(Start(form));
      ItemNamed(form, "OutputFormat_webp")->trigger();
      form.StripMetadata1->trigger();
      form.NeverLarger1->trigger();
      // The ceiling's question, answered once with text it refuses and once with a size.
      QString answerText = "12Q";
      QTimer answer;
      answer.setInterval(10);
      connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
          dialog->setTextValue(answerText);
          dialog->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          box->accept();
        }
      });
      answer.start();
      form.MaxBytes1->trigger();
      QVERIFY(!form.MaxBytes1->isChecked());
      QCOMPARE(Stored("maxBytes"), std::string("<absent>"));
      answerText = "3K";
      form.MaxBytes1->trigger();
      QVERIFY(form.MaxBytes1->isChecked());
      QCOMPARE(Stored("outputFormat"), std::string("webp"));
      QCOMPARE(Stored("stripMetadata"), std::string("1"));
      QCOMPARE(Stored("neverLarger"), std::string("1"));
      QCOMPARE(Stored("maxBytes"), std::string("3K"));
      form.close();
    }
    TForm1 form;
    QVERIFY(Start(form));
    QVERIFY(ItemNamed(form, "OutputFormat_webp")->isChecked());
    QVERIFY(!ItemNamed(form, "OutputFormat_keep")->isChecked());
    QVERIFY(form.MaxBytes1->isChecked());
    form.DirectoryListBox10->SetDirectory(folder);
    form.FileListBox10->selectAll();
    form.Edit5->setText("120");
    form.Button14Click();
    // Both became WebP files within the ceiling, the photo without its EXIF: upright once, and
    // nothing left to turn it again.
    const QString photo = folder + "/resized/o.webp";
    QVERIFY(QFileInfo(photo).size() > 0);
    QVERIFY(QFileInfo(photo).size() <= 3 * 1024);
    QVERIFY(QFileInfo(folder + "/resized/b.webp").size() <= 3 * 1024);
    QCOMPARE(ImageSize(photo), QSize(120, 51));
    const QByteArray bytes = [&] {
      QFile file(photo);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!bytes.contains("EXIF"));
    QCOMPARE(form.StatusBar1->currentMessage(), QString("写入 2 个，跳过 0 个，失败 0 个"));
  }

  // A source that never-larger kept is counted apart in the status bar's summary.
  void keptSourcesAreCountedInTheStatusBar() {
    const QString folder = sandbox_->Folder("kept");
    // Noise saved at quality 10: written again at the window's quality 89 it would grow.
    QImage noise(60, 40, QImage::Format_RGB888);
    uint32_t state = 12345;
    for (int y = 0; y < noise.height(); ++y)
      for (int x = 0; x < 3 * noise.width(); ++x) noise.scanLine(y)[x] = static_cast<uint8_t>((state = state * 1103515245 + 12345) >> 24);
    QVERIFY(noise.save(folder + "/low.jpg", "JPG", 10));
    WriteImage(folder + "/b.bmp", 120, 80);  // halved: smaller, written
    TForm1 form;
    QVERIFY(Start(form));
    form.NeverLarger1->trigger();
    form.DirectoryListBox10->SetDirectory(folder);
    form.FileListBox10->selectAll();
    form.Edit5->setText("60");
    form.Button14Click();
    QCOMPARE(form.StatusBar1->currentMessage(), QString("写入 1 个，跳过 0 个，失败 0 个，1 个保留原图"));
    QFile source(folder + "/low.jpg"), output(folder + "/resized/low.jpg");
    QVERIFY(source.open(QIODevice::ReadOnly) && output.open(QIODevice::ReadOnly));
    QCOMPARE(output.readAll(), source.readAll());
    QCOMPARE(ImageSize(folder + "/resized/b.bmp"), QSize(60, 40));
  }
};

VELTO_UI_TEST_MAIN(OptionsMenuTest)
#include "OptionsMenuTest.moc"
