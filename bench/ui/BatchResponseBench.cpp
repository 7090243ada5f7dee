// How the window answers while a batch works on a 36-megapixel photograph: a 10 ms timer ticks
// through the main resize of one 7200 x 5000 JPEG (quality grade, 640 pixels), and each tick asks
// the resize panel to repaint. Printed are the gaps between ticks (how long the window's events
// waited) and the time from each repaint asked until it was painted; the stop button's click is an
// event like the ticks, so it waits no longer. The program runs offscreen with its settings in a
// temporary home. Usage: batch_response_bench [RUNS]   prints "name median-ms max-ms" lines.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/ui/DirectoryListBox.h"
#include "app/ui/FileListBox.h"
#include "app/ui/PictureSupport.h"
#include "app/ui/resize.h"
#include "bench/ui/PaintCounter.h"
#include "platform/graphics/Bitmap.h"
#include "platform/jpeg/JPEGImage.h"

namespace velto {
namespace {

constexpr int kWidth = 7200;
constexpr int kHeight = 5000;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "batch_response_bench: %s\n", what);
  std::exit(1);
}

void WritePhoto(const QString& path) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < kWidth; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * 7 + y);
      row[3 * x + 1] = static_cast<uint8_t>(y * 3);
      row[3 * x + 2] = static_cast<uint8_t>((x ^ y) & 0xff);
    }
  }
  TJPEGImage jpeg;
  jpeg.Assign(&bitmap);
  jpeg.SaveToFile(path.toStdString());
}

void Print(const char* name, std::vector<double> ms) {
  if (ms.empty()) Fail("no tick during the batch");
  std::sort(ms.begin(), ms.end());
  std::printf("%s %.1f %.1f\n", name, ms[ms.size() / 2], ms.back());
}

void Measure(const QString& folder, int runs) {
  TForm1 form;
  form.show();
  form.activateWindow();
  // The first activation opens the most recent folder: the bench's folder is opened after it.
  QElapsedTimer started;
  started.start();
  while (!form.isActiveWindow()) {
    if (started.elapsed() > 60000) Fail("the window never started");
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QApplication::processEvents();
  form.DirectoryListBox10->SetDirectory(folder);
  form.Edit5->setText("640");
  PaintCounter paints(form.Panel2);
  std::vector<double> gaps, repaints;
  for (int run = 0; run < runs; ++run) {
    form.FileListBox10->selectAll();
    QElapsedTimer sinceTick, sinceAsked;
    int paintedBefore = 0;
    bool asked = false;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (!form.BatchRunning()) return;
      if (sinceTick.isValid()) gaps.push_back(sinceTick.nsecsElapsed() / 1e6);
      sinceTick.start();
      if (asked && paints.paints != paintedBefore) {
        repaints.push_back(sinceAsked.nsecsElapsed() / 1e6);
        asked = false;
      }
      if (!asked) {
        paintedBefore = paints.paints;
        form.Panel2->update();
        sinceAsked.start();
        asked = true;
      }
    });
    tick.start();
    QFile::remove(folder + "/resized/photo36.jpg");
    form.Button14Click();
    if (!QFile::exists(folder + "/resized/photo36.jpg")) Fail("the batch wrote no output");
  }
  Print("batch-event-gap", gaps);
  Print("batch-repaint", repaints);
}

}  // namespace
}  // namespace velto

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  if (runs < 1) velto::Fail("usage: batch_response_bench [RUNS]");
  QTemporaryDir root;
  if (!root.isValid()) velto::Fail("no temporary folder");
  for (const char* folder : {"home", "config", "data", "state", "photos"}) QDir(root.path()).mkpath(folder);
  qputenv("HOME", (root.path() + "/home").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
  qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());
  qputenv("XDG_STATE_HOME", (root.path() + "/state").toLocal8Bit());

  QApplication application(argc, argv);
  velto::InstallPictureSupport();
  const QString photos = root.path() + "/photos";
  velto::WritePhoto(photos + "/photo36.jpg");
  std::printf("# the main resize of a %dx%d JPEG to 640, %d runs, offscreen: ms between 10 ms ticks, "
              "ms from a repaint asked until painted\n",
              velto::kWidth, velto::kHeight, runs);
  velto::Measure(photos, runs);
  return 0;
}
